// The in-run frame over a long bot session, headless: the game's own frame (logic, physics and the
// headless culling pass; the bot's decisions are timed apart) for every frame spent in a run, and
// the whole session's game time per wall time. Pin it to one core:
//
//   taskset -c 0 build/bench/run/bench_run_frame --benchmark_repetitions=3
//
// Counters (milliseconds unless named otherwise): p50, p99 and max of the in-run frame over all
// runs in wall time, and cpuP50 / cpuP99 in the thread's CPU time (what the frame costs even on a
// busy machine, and without the waits of the durable saves); p50 of the first two runs and of the
// last two (growth over the session); game seconds per wall second for the whole session; objects
// alive at the end.
#include <benchmark/benchmark.h>

#include "run_bench_support.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "framework/procedure/procedure_component.h"
#include "game/run/autoplay_bot.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"

namespace {

using quellar_bench::InRun;
using quellar_bench::Percentile;
using quellar_bench::ThreadCpuMs;

constexpr int kRuns = 20;

Quellar::GameOptions Options() {
  Quellar::GameOptions o;
  o.headless = true;
  o.seed = 11;
  // One folder per process: two builds may be compared side by side.
  o.saveDir = (std::filesystem::temp_directory_path() / ("quellar-bench-run-frame-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(o.saveDir);
  return o;
}


int CountObjects(const engine::World& world) {
  int n = 0;
  std::function<void(const engine::GameObject*)> walk = [&](const engine::GameObject* g) {
    ++n;
    for (auto* c : g->Children()) walk(c);
  };
  for (auto* r : world.RootObjects()) walk(r);
  return n;
}

void BM_InRunFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    Quellar::GameApp app(Options());
    if (!app.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    Quellar::AutoplayBot::Options options;
    options.maxRuns = kRuns;
    options.report = false;
    Quellar::AutoplayBot bot(options);
    std::vector<double> all, cpu, early, late;
    double botSeconds = 0.0;
    const double gameStart = app.World().GetTime().time;
    const auto wallStart = Clock::now();
    const long maxFrames = 60L * 180 * kRuns;
    for (long f = 0; f < maxFrames && !bot.Finished() && !app.World().QuitRequested(); ++f) {
      auto b0 = Clock::now();
      bot.Step(app);
      auto t0 = Clock::now();
      bool inRun = InRun();
      double c0 = ThreadCpuMs();
      app.World().Step(app.Options().frameSeconds);
      double c1 = ThreadCpuMs();
      auto t1 = Clock::now();
      botSeconds += std::chrono::duration<double>(t0 - b0).count();
      if (!inRun) continue;
      double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      all.push_back(ms);
      cpu.push_back(c1 - c0);
      size_t done = bot.Runs().size();
      if (done < 2) early.push_back(ms);
      else if (done >= kRuns - 2) late.push_back(ms);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    if (!bot.Finished()) {
      state.SkipWithError("the session did not finish");
      return;
    }
    state.counters["p50"] = Percentile(all, 0.50);
    state.counters["p99"] = Percentile(all, 0.99);
    state.counters["max"] = Percentile(all, 1.0);
    state.counters["cpuP50"] = Percentile(cpu, 0.50);
    state.counters["cpuP99"] = Percentile(cpu, 0.99);
    state.counters["firstRunsP50"] = Percentile(early, 0.50);
    state.counters["lastRunsP50"] = Percentile(late, 0.50);
    state.counters["gamePerWall"] = (app.World().GetTime().time - gameStart) / wall;
    state.counters["botMsPerFrame"] = 1000.0 * botSeconds / static_cast<double>(std::max<size_t>(1, all.size()));
    state.counters["inRunFrames"] = static_cast<double>(all.size());
    state.counters["objects"] = CountObjects(app.World());
    std::printf("%s\n", bot.Summary().c_str());
  }
}
BENCHMARK(BM_InRunFrame)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
