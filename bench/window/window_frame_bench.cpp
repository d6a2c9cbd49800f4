// The game in its window as a player meets it, on Mesa's software renderer: the idle ready screen,
// then ten runs played by the autoplay bot on a fresh save, on the wall clock (a slow frame makes
// the game take a longer step, as it does for the player). Pin it like a phone's two big cores:
//
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 720x1280x24" build/bench/window/bench_window_frame
//
// Counters (milliseconds unless named otherwise), each frame timed from before the bot acts to
// after the picture is swapped: readyP50 / readyP99 / readyOver (share of frames over 16.7 ms) of
// the ready screen left idle for ten seconds; runP50 / runP99 / runOver of the frames in a run;
// worst, the slowest frame after the first ready frame (scene loads, first dialogs, first
// rewards: hitches), and where it fell, with the main thread's CPU time in it (the game and the
// driver's shader builds; a busy machine inflates the wall time, not this) and the textures it
// uploaded; worstMain, the most main-thread CPU time of a frame after the first ready frame;
// bootMs / bootFrames, the time and frames from launch to the ready screen; peakMB, the
// process's peak resident memory, with rssRun1MB and rssLastMB the resident memory when the first
// and the last run ended (growth); draw calls
// and text draw calls of the last ready frame, and the bytes of text pictures it keeps.
// QUELLAR_BENCH_RUNS overrides the ten runs; QUELLAR_BENCH_TRACE names a file that gets one line per
// frame (phase, frame, wall ms, main-thread CPU ms, where, process CPU ms, resident MB, peak resident
// MB, heap MB in use, heap MB free), to see whether slow frames keep a rhythm and on which frame the
// memory peaks, and whether what grows is live data or the heap's free pages.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/window_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "framework/procedure/procedure_component.h"
#include "game/run/autoplay_bot.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"

namespace {

using Clock = std::chrono::steady_clock;

framework::ProcedureBase* Current() {
  auto* procedures = Quellar::GameEntry::Procedure();
  return procedures ? procedures->CurrentProcedure() : nullptr;
}

bool OnReadyScreen() { return dynamic_cast<Quellar::ProcedureReady*>(Current()) != nullptr; }

bool InRun() {
  return Quellar::ProcedureMain::CurrentRun() != nullptr;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

double ShareOver(const std::vector<double>& v, double limit) {
  if (v.empty()) return 0.0;
  return static_cast<double>(std::count_if(v.begin(), v.end(), [&](double x) { return x > limit; })) /
         static_cast<double>(v.size());
}

/// CPU time of the calling thread: the game's own work and the driver's work on the main thread
/// (shader compiles, texture uploads), which a busy machine does not inflate.
double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}
double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }
/// Every thread of the process, the driver's rasterisers with them.
double ProcessCpuMs() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

/// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS").
double StatusMB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size() + 1) / 1024.0;
  return 0.0;
}

/// The allocator's megabytes in use and free (kept by the heap), all arenas; 0 without glibc.
std::pair<double, double> HeapMB() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return {static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0),
          static_cast<double>(m.fordblks) / (1024.0 * 1024.0)};
#else
  return {0.0, 0.0};
#endif
}

void BM_WindowedSession(benchmark::State& state) {
  const char* runsEnv = std::getenv("QUELLAR_BENCH_RUNS");
  const int runs = runsEnv ? std::max(1, std::atoi(runsEnv)) : 10;
  for (auto _ : state) {
    Quellar::GameOptions o;
    o.headless = false;
    o.seed = 11;
    o.saveDir = (std::filesystem::temp_directory_path() / ("quellar-bench-window-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(o.saveDir);
    Quellar::GameApp app(o);
    if (!app.Boot()) {
      state.SkipWithError("boot failed (run under xvfb-run)");
      return;
    }
    engine::WindowBackend* window = app.World().GetSystem<engine::WindowBackend>();
    if (!window) {
      state.SkipWithError("no window");
      return;
    }
    std::vector<double> ready, inRun;
    std::vector<std::pair<double, std::string>> hitches;  // the slowest frames after the first ready one
    bool seenReady = false;
    long frame = 0;
    double worstMain = 0.0;
    std::string worstMainWhere;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
    if (const char* tracePath = std::getenv("QUELLAR_BENCH_TRACE")) trace.reset(std::fopen(tracePath, "w"));
    auto timed = [&](const char* phase) {
      auto t0 = Clock::now();
      const double cpu0 = ThreadCpuMs(), processCpu0 = ProcessCpuMs();
      bool ok = app.Frame();
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      const double cpuMs = ThreadCpuMs() - cpu0, processCpuMs = ProcessCpuMs() - processCpu0;
      ++frame;
      bool isReady = OnReadyScreen();
      if (trace) {
        const auto [heapUsed, heapFree] = HeapMB();
        std::fprintf(trace.get(), "%s %ld %.2f %.2f %s %.2f %.1f %.1f %.1f %.1f\n", phase, frame, ms, cpuMs,
                     InRun() ? "run" : isReady ? "ready" : "between", processCpuMs, StatusMB("VmRSS:"),
                     StatusMB("VmHWM:"), heapUsed, heapFree);
      }
      if (seenReady && cpuMs > worstMain) {
        worstMain = cpuMs;
        worstMainWhere = std::string(phase) + " frame " + std::to_string(frame) +
                         (InRun() ? " in a run" : isReady ? " on the ready screen" : " between screens");
      }
      if (seenReady && (hitches.size() < 8 || ms > hitches.back().first)) {
        char cpu[96];
        std::snprintf(cpu, sizeof(cpu), " (main thread %.1f ms, %d textures uploaded)", cpuMs,
                      window->Renderer().LastStats().textureUploads);
        hitches.emplace_back(ms, std::string(phase) + " frame " + std::to_string(frame) +
                                     (InRun() ? " in a run" : isReady ? " on the ready screen" : " between screens") + cpu);
        std::sort(hitches.begin(), hitches.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        if (hitches.size() > 8) hitches.pop_back();
      }
      if (isReady) seenReady = true;
      return std::make_pair(ok, ms);
    };

    // Boot to the ready screen, then leave it idle for ten seconds.
    const auto bootStart = Clock::now();
    for (int i = 0; i < 60 * 60 && !OnReadyScreen(); ++i)
      if (!timed("boot").first) break;
    const double bootMs = std::chrono::duration<double, std::milli>(Clock::now() - bootStart).count();
    const long bootFrames = frame;
    if (!seenReady) {
      state.SkipWithError("the ready screen never came");
      return;
    }
    auto idleStart = Clock::now();
    while (Clock::now() - idleStart < std::chrono::seconds(10)) {
      auto [ok, ms] = timed("ready");
      if (!ok) break;
      ready.push_back(ms);
    }
    const engine::GlRenderer::Stats readyStats = window->Renderer().LastStats();

    Quellar::AutoplayBot::Options options;
    options.maxRuns = runs;
    options.report = false;
    auto bot = Quellar::AutoplayBot::Install(app, options);
    double rssFirst = 0.0, rssLast = 0.0;
    size_t done = 0;
    const auto sessionStart = Clock::now();
    while (!bot->Finished() && Clock::now() - sessionStart < std::chrono::minutes(30)) {
      bool wasInRun = InRun();
      auto [ok, ms] = timed("session");
      if (!ok) break;
      if (wasInRun) inRun.push_back(ms);
      if (bot->Runs().size() != done) {
        done = bot->Runs().size();
        if (done == 1) rssFirst = StatusMB("VmRSS:");
        rssLast = StatusMB("VmRSS:");
      }
    }
    if (!bot->Finished()) {
      state.SkipWithError("the session did not finish");
      return;
    }
    state.counters["bootMs"] = bootMs;
    state.counters["bootFrames"] = static_cast<double>(bootFrames);
    state.counters["readyP50"] = Percentile(ready, 0.5);
    state.counters["readyP99"] = Percentile(ready, 0.99);
    state.counters["readyOver"] = ShareOver(ready, 1000.0 / 60.0);
    state.counters["runP50"] = Percentile(inRun, 0.5);
    state.counters["runP99"] = Percentile(inRun, 0.99);
    state.counters["runOver"] = ShareOver(inRun, 1000.0 / 60.0);
    state.counters["worst"] = hitches.empty() ? 0.0 : hitches.front().first;
    state.counters["worstMain"] = worstMain;
    state.counters["peakMB"] = StatusMB("VmHWM:");
    state.counters["rssRun1MB"] = rssFirst;
    state.counters["rssLastMB"] = rssLast;
    state.counters["readyDraws"] = readyStats.drawCalls;
    state.counters["readyTextDraws"] = readyStats.textDrawCalls;
    state.counters["textMB"] = static_cast<double>(readyStats.textBytes) / (1024.0 * 1024.0);
    state.counters["runFrames"] = static_cast<double>(inRun.size());
    state.counters["textMBEnd"] = static_cast<double>(window->Renderer().LastStats().textBytes) / (1024.0 * 1024.0);
    std::printf("%s\nslowest frames after the first ready frame:\n", bot->Summary().c_str());
    for (const auto& [ms, where] : hitches) std::printf("  %7.1f ms  %s\n", ms, where.c_str());
    std::printf("most main-thread CPU in a frame after the first ready frame: %.1f ms (%s)\n", worstMain,
                worstMainWhere.c_str());
  }
}
BENCHMARK(BM_WindowedSession)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
