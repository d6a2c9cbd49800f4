// Frames per second of the headless loop: the start scene with every service on its root object.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "framework/procedure/procedure_component.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"

namespace {

Quellar::GameOptions Options(const std::string& tag) {
  Quellar::GameOptions o;
  o.headless = true;
  o.seed = 7;
  o.saveDir = (std::filesystem::temp_directory_path() / ("quellar-bench-" + tag)).string();
  std::filesystem::remove_all(o.saveDir);
  return o;
}

// Steady state: the game booted and idle on its current screen.
void BM_HeadlessFrame(benchmark::State& state) {
  Quellar::GameApp app(Options("frame"));
  if (!app.Boot()) {
    state.SkipWithError("boot failed");
    return;
  }
  for (int i = 0; i < 600; ++i) app.Frame();  // past start-up
  for (auto _ : state) app.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// Boot and the first 600 frames (launch to the ready screen).
void BM_BootTo600Frames(benchmark::State& state) {
  for (auto _ : state) {
    Quellar::GameApp app(Options("boot"));
    if (!app.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    for (int i = 0; i < 600; ++i) app.Frame();
  }
}
BENCHMARK(BM_BootTo600Frames)->Unit(benchmark::kMillisecond)->Iterations(5);

// Launch to the ready procedure entered, on a fresh save folder: real time, and frames as a counter.
void BM_LaunchToReady(benchmark::State& state) {
  int64_t frames = 0;
  for (auto _ : state) {
    Quellar::GameApp app(Options("ready"));
    if (!app.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    int n = 0;
    while (n < 6000) {
      auto* p = Quellar::GameEntry::Procedure();
      if (p && p->IsCurrent<Quellar::ProcedureReady>()) break;
      app.Frame();
      ++n;
    }
    frames = n;
  }
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LaunchToReady)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
