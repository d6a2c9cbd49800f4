// What the ghost of the best run costs a frame: the same seeded bot session (four runs; the ghost
// drives from the second on) with the ghost on and off, headless and in a window (drawn with
// Mesa under Xvfb). The ghost changes nothing in the session: both print the same bot summary.
//
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 720x1280x24" build/bench/run/bench_ghost_frame
//
// Counters (milliseconds): p50 and p99 of the in-run frame (runs 2 to 4, wall time), cpuP50 (the
// thread's CPU time), ghostFrames (frames with the ghost on the road).
#include <benchmark/benchmark.h>

#include "run_bench_support.h"
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "game/replay/run_recorder.h"
#include "game/run/autoplay_bot.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"

namespace {

using quellar_bench::InRun;
using quellar_bench::Percentile;
using quellar_bench::ThreadCpuMs;

constexpr int kRuns = 4;


void BM_GhostFrame(benchmark::State& state) {
  const bool ghost = state.range(0) != 0;
  const bool window = state.range(1) != 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    Quellar::GameOptions o;
    o.headless = !window;
    o.fixedFrames = true;  // the same frames in both modes
    o.seed = 11;
    o.saveDir = (std::filesystem::temp_directory_path() / ("quellar-bench-ghost-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(o.saveDir);
    Quellar::GameApp app(o);
    if (!app.Boot()) {
      state.SkipWithError(window ? "boot failed (run under xvfb-run)" : "boot failed");
      return;
    }
    if (auto* s = framework::ServiceRegistry::Instance().Get<framework::SettingComponent>())
      s->SetInt(Quellar::RunRecorder::GhostSetting, ghost ? 1 : 0);
    Quellar::AutoplayBot::Options options;
    options.maxRuns = kRuns;
    options.report = false;
    Quellar::AutoplayBot bot(options);
    std::vector<double> wall, cpu;
    int ghostFrames = 0;
    for (long f = 0; f < 60L * 180 * kRuns && !bot.Finished() && !app.World().QuitRequested(); ++f) {
      bot.Step(app);
      bool measured = InRun() && !bot.Runs().empty();
      double c0 = ThreadCpuMs();
      auto t0 = Clock::now();
      app.World().Step(app.Options().frameSeconds);
      auto t1 = Clock::now();
      double c1 = ThreadCpuMs();
      if (!measured) continue;
      wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      cpu.push_back(c1 - c0);
      if (app.Recorder() && app.Recorder()->Ghost()) ++ghostFrames;
    }
    if (!bot.Finished()) {
      state.SkipWithError("the session did not finish");
      return;
    }
    state.counters["p50"] = Percentile(wall, 0.50);
    state.counters["p99"] = Percentile(wall, 0.99);
    state.counters["cpuP50"] = Percentile(cpu, 0.50);
    state.counters["ghostFrames"] = ghostFrames;
    std::printf("ghost %s, %s: %s\n", ghost ? "on" : "off", window ? "window" : "headless", bot.Summary().c_str());
    std::filesystem::remove_all(o.saveDir);
  }
}
BENCHMARK(BM_GhostFrame)
    ->ArgNames({"ghost", "window"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
