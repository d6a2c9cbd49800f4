// Physics step cost: the whole launch scenario with the real car (mean and worst fixed step),
// and a steady stretch of driving over the tiled ground.
#include <benchmark/benchmark.h>

#include "bench/physics/launch_scenario.h"

namespace {

void BM_LaunchScenario(benchmark::State& state) {
  physics_scenario::LaunchResult r;
  double worst = 0, total = 0;
  int64_t steps = 0;
  for (auto _ : state) {
    physics_scenario::LaunchScenario scenario;
    r = scenario.Run();
    worst = std::max(worst, r.worstStepSeconds);
    total += r.meanStepSeconds * static_cast<double>(r.steps);
    steps += r.steps;
  }
  state.counters["distance"] = r.distance;
  state.counters["apex"] = r.apex;
  state.counters["landing_z"] = r.landingZ;
  state.counters["flight_s"] = r.flightSeconds;
  state.counters["rest_s"] = r.restSeconds;
  state.counters["steps"] = static_cast<double>(r.steps);
  state.counters["mean_step_us"] = steps > 0 ? total / static_cast<double>(steps) * 1e6 : 0.0;
  state.counters["worst_step_us"] = worst * 1e6;
  if (!r.rested) state.SkipWithError("the car did not come to rest");
}
BENCHMARK(BM_LaunchScenario)->Unit(benchmark::kMillisecond)->Iterations(5);

// One fixed step while the car drives over the tiles, steering from side to side; the argument is
// the number of static props and pickups on each of the 30 tiles.
void BM_DrivingStep(benchmark::State& state) {
  physics_scenario::LaunchOptions options;
  options.propsPerTile = static_cast<int>(state.range(0));
  options.kick = engine::Vector3(0, 0, 60);  // a low kick: on the road at once
  options.fuelSeconds = 1e9f;
  physics_scenario::LaunchScenario scenario(options);
  engine::World& world = scenario.World();
  world.StepFrames(100, 0.02);  // released, rolling
  auto* v = scenario.Car()->VehicleController();
  int64_t i = 0;
  for (auto _ : state) {
    v->SetSteerInput((i / 100) % 2 == 0 ? 0.3f : -0.3f);
    world.Step(0.02);
    ++i;
  }
  state.counters["mean_step_us"] = scenario.Physics()->Times().Mean() * 1e6;
  state.counters["worst_step_us"] = scenario.Physics()->Times().worst * 1e6;
  state.counters["bodies"] = scenario.Physics()->BodyCount();
  state.counters["colliders"] = scenario.Physics()->ColliderCount();
}
BENCHMARK(BM_DrivingStep)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
