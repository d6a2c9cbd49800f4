// Frame time of the render demo in a 720x1280 window with vsync off. Run under Xvfb (Mesa's
// software renderer), pinned like a phone's two big cores:
//   taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x1440x24" build/bench/render/bench_render_demo
// Reports the median and 99th percentile of the per-frame times (each frame finished on the GPU).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/world.h"
#include "engine/platform/gl_api.h"
#include "engine/platform/window_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_module.h"

namespace {

void BM_RenderDemoFrame(benchmark::State& state) {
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
  engine::ObjectLoader::LoadScene(
      world,
      engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath("Assets/GameMain/Scenes/Demo.scene")),
      "Demo");
  for (int i = 0; i < 30; ++i) world.Step(1.0 / 60);  // uploads and caches warm up
  engine::gl::Finish();

  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    world.Step(1.0 / 60);
    engine::gl::Finish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["median_fps"] = 1000.0 / at(0.5);
  state.counters["draw_calls"] = window->Renderer().LastStats().drawCalls;
  state.counters["triangles"] = window->Renderer().LastStats().triangles;
}
BENCHMARK(BM_RenderDemoFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
