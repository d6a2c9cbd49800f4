// Frame time of the render demo in a 720x1280 window with vsync off. Run under Xvfb (Mesa's
// software renderer), pinned like a phone's two big cores:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x1440x24" build/bench/render/bench_render_demo
// Reports the median and 99th percentile of the per-frame times (each frame finished on the GPU).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/gl_api.h"
#include "engine/platform/window_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_module.h"
#include "game/game_kinds.h"

namespace {

void BM_RenderDemoFrame(benchmark::State& state) {
  // Mesa's software renderer starts a thread per machine core; pinned to fewer cores, that many
  // threads only fight. Give it one per core we may run on, unless the caller chose.
  cpu_set_t set;
  if (!std::getenv("LP_NUM_THREADS") && sched_getaffinity(0, sizeof(set), &set) == 0)
    setenv("LP_NUM_THREADS", std::to_string(CPU_COUNT(&set)).c_str(), 0);
  engine::ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  engine::World world(std::make_unique<engine::TestClock>(), 1);
  engine::InstallUIModule(world);
  engine::WindowOptions options;
  options.vsync = false;
  options.width = 720;
  options.height = 1280;
  engine::WindowBackend* window = engine::WindowBackend::Create(world, options);
  if (!window) {
    state.SkipWithError("no window (run under xvfb-run)");
    return;
  }
  Quellar::RegisterGameKinds();
  engine::ObjectLoader::LoadScene(
      world,
      engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath("Assets/GameMain/Scenes/Demo.scene")),
      "Demo");
  for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);  // uploads and caches warm up
  engine::gl::Finish();

  // Wall time per frame, and the CPU time of the whole process (all of Mesa's threads): on a busy
  // machine the second still tells what a frame costs.
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  };
  std::vector<double> ms, cpu;
  ms.reserve(static_cast<size_t>(state.max_iterations));
  cpu.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    double c0 = cpuNow();
    world.Step(1.0 / 60);
    engine::gl::Finish();
    cpu.push_back(cpuNow() - c0);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  auto at = [](std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
  };
  state.counters["median_ms"] = at(ms, 0.5);
  state.counters["p99_ms"] = at(ms, 0.99);
  state.counters["median_fps"] = 1000.0 / at(ms, 0.5);
  state.counters["cpu_median_ms"] = at(cpu, 0.5);
  state.counters["cpu_p99_ms"] = at(cpu, 0.99);
  state.counters["draw_calls"] = window->Renderer().LastStats().drawCalls;
  state.counters["triangles"] = window->Renderer().LastStats().triangles;
}
BENCHMARK(BM_RenderDemoFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
