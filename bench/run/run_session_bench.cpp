// Whole play sessions, headless, played by the autoplay bot on a fresh save: the distance, money and
// game time of the first run and after ten runs, and the real time a session costs.
//
//   bench_run_session --benchmark_filter=BM_TenRuns
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "game/run/autoplay_bot.h"
#include "game/shell/game_app.h"

namespace {

Quellar::GameOptions Options(const std::string& tag) {
  Quellar::GameOptions o;
  o.headless = true;
  o.seed = 11;
  o.saveDir = (std::filesystem::temp_directory_path() / ("quellar-bench-run-" + tag)).string();
  std::filesystem::remove_all(o.saveDir);
  return o;
}

/// Plays `runs` runs; false when the game stopped or took more than `maxFrames` frames.
bool Play(Quellar::GameApp& app, const std::shared_ptr<Quellar::AutoplayBot>& bot, long maxFrames) {
  for (long f = 0; f < maxFrames && !bot->Finished(); ++f)
    if (!app.Frame()) return false;
  return bot->Finished();
}

void Session(benchmark::State& state, int runs) {
  for (auto _ : state) {
    Quellar::GameApp app(Options(std::to_string(runs)));
    if (!app.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    Quellar::AutoplayBot::Options options;
    options.maxRuns = runs;
    auto bot = Quellar::AutoplayBot::Install(app, options);
    if (!Play(app, bot, 60L * 120 * runs)) {
      state.SkipWithError("the session did not finish");
      return;
    }
    const auto& r = bot->Runs();
    int best = 0;
    double seconds = 0;
    for (const auto& run : r) {
      best = std::max(best, run.distance);
      seconds += run.seconds;
    }
    state.counters["firstRunMetres"] = r.front().distance;
    state.counters["firstRunMoney"] = r.front().moneyAfter - r.front().moneyBefore;
    state.counters["firstRunSeconds"] = r.front().seconds;
    state.counters["lastRunMetres"] = r.back().distance;
    state.counters["bestMetres"] = best;
    state.counters["moneyAtEnd"] = r.back().moneyAfter;
    state.counters["gameSecondsPerRun"] = seconds / static_cast<double>(r.size());
    std::printf("%s\n", bot->Summary().c_str());
  }
}

void BM_FirstRun(benchmark::State& state) { Session(state, 1); }
BENCHMARK(BM_FirstRun)->Unit(benchmark::kSecond)->Iterations(1);

void BM_TenRuns(benchmark::State& state) { Session(state, 10); }
BENCHMARK(BM_TenRuns)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
