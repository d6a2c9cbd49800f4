// What the ghost of the best run costs a frame: the same seeded bot session (four runs; the ghost
// drives from the second on) with the ghost on and off, headless and in a window (drawn with
// Mesa under Xvfb). The ghost changes nothing in the session: both print the same bot summary.
//
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 720x1280x24" build/bench/run/bench_ghost_frame
//
// Counters (milliseconds): p50 and p99 of the in-run frame (runs 2 to 4, wall time), cpuP50 (the
// thread's CPU time), ghostFrames (frames with the ghost on the road).
//
// ghost:2 is the paired measure, for a busy machine where two sessions never see the same load: one
// session whose ghost is switched on and off every 30 frames, comparing the thread CPU time of its
// frames with the ghost shown (cpuOnP50, cpuOnMean) and hidden (cpuOffP50, cpuOffMean) side by side;
// costMeanUs and costP50Us are the differences in microseconds.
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
#include "game/replay/ghost_car.h"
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
    const bool paired = state.range(0) == 2;
    if (auto* s = framework::ServiceRegistry::Instance().Get<framework::SettingComponent>())
      s->SetInt(Quellar::RunRecorder::GhostSetting, ghost ? 1 : 0);
    std::vector<double> cpuOn, cpuOff;
    Quellar::AutoplayBot::Options options;
    options.maxRuns = kRuns;
    options.report = false;
    Quellar::AutoplayBot bot(options);
    std::vector<double> wall, cpu;
    int ghostFrames = 0;
    for (long f = 0; f < 60L * 180 * kRuns && !bot.Finished() && !app.World().QuitRequested(); ++f) {
      bot.Step(app);
      bool measured = InRun() && !bot.Runs().empty();
      Quellar::GhostCar* g = app.Recorder() ? app.Recorder()->Ghost() : nullptr;
      const bool shown = (f / 30) % 2 == 0;
      if (paired && g && g->GetGameObject()->ActiveSelf() != shown) g->GetGameObject()->SetActive(shown);
      double c0 = ThreadCpuMs();
      auto t0 = Clock::now();
      app.World().Step(app.Options().frameSeconds);
      auto t1 = Clock::now();
      double c1 = ThreadCpuMs();
      if (!measured) continue;
      wall.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      cpu.push_back(c1 - c0);
      if (g) ++ghostFrames;
      // The frames that switch it are left out: only what a shown or hidden ghost costs is compared.
      if (paired && g && f % 30 != 0) (shown ? cpuOn : cpuOff).push_back(c1 - c0);
    }
    if (!bot.Finished()) {
      state.SkipWithError("the session did not finish");
      return;
    }
    state.counters["p50"] = Percentile(wall, 0.50);
    state.counters["p99"] = Percentile(wall, 0.99);
    state.counters["cpuP50"] = Percentile(cpu, 0.50);
    state.counters["ghostFrames"] = ghostFrames;
    if (paired) {
      auto mean = [](const std::vector<double>& v) {
        double sum = 0.0;
        for (double x : v) sum += x;
        return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
      };
      state.counters["cpuOnP50"] = Percentile(cpuOn, 0.50);
      state.counters["cpuOffP50"] = Percentile(cpuOff, 0.50);
      state.counters["cpuOnMean"] = mean(cpuOn);
      state.counters["cpuOffMean"] = mean(cpuOff);
      state.counters["costP50Us"] = (Percentile(cpuOn, 0.50) - Percentile(cpuOff, 0.50)) * 1e3;
      state.counters["costMeanUs"] = (mean(cpuOn) - mean(cpuOff)) * 1e3;
    }
    std::printf("ghost %s, %s: %s\n", paired ? "on and off" : ghost ? "on" : "off", window ? "window" : "headless", bot.Summary().c_str());
    std::filesystem::remove_all(o.saveDir);
  }
}
BENCHMARK(BM_GhostFrame)
    ->ArgNames({"ghost", "window"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
