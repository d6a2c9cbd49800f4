// The launch of a run with the real car: it flies, lands on the tiles, drives on and comes to rest
// on its wheels, never through the ground, with its air state following its wheels throughout.
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/physics/launch_scenario.h"
#include "game/shell/game_entry.h"

namespace run_test {

TEST(LaunchScenarioTest, FliesLandsDrivesOnAndRestsOnItsWheels) {
  Quellar::GameEntry::ResetForNewWorld();
  physics_scenario::LaunchScenario scenario;
  physics_scenario::LaunchResult r = scenario.Run();
  std::printf("launch: apex %.1f, landed at z %.1f after %.2f s, rest at z %.1f at %.1f s, %lld steps, "
              "mean step %.1f us, worst %.1f us, %lld sweep clamps\n",
              r.apex, r.landingZ, r.flightSeconds, r.distance, r.restSeconds, static_cast<long long>(r.steps),
              r.meanStepSeconds * 1e6, r.worstStepSeconds * 1e6, static_cast<long long>(r.sweepClamps));
  ASSERT_TRUE(r.kicked);
  ASSERT_TRUE(r.landed);
  ASSERT_TRUE(r.rested);
  EXPECT_GT(r.apex, 300.0f);                 // a long, high flight
  EXPECT_GT(r.flightSeconds, 10.0f);
  EXPECT_GT(r.distance, r.landingZ + 50.0f);  // it drove on after landing
  // The landing may press the origin under y = -0.3 for one step (the car's next step puts it back);
  // its centre of mass never goes through the ground.
  EXPECT_GT(r.lowestY, -0.6f);
  EXPECT_GT(r.lowestCenterOfMass, -0.05f);
  EXPECT_EQ(r.wheelsAtRest, 4);
  EXPECT_GT(r.uprightAtRest, 0.999f);
  EXPECT_EQ(r.flagMismatches, 0);
  EXPECT_FALSE(scenario.Car()->IsAir());
}

TEST(LaunchScenarioTest, EveryShapeSurvivesTheLaunch) {
  for (int shape = 1; shape <= 20; shape += 3) {
    SCOPED_TRACE(shape);
    Quellar::GameEntry::ResetForNewWorld();
    physics_scenario::LaunchOptions options;
    char asset[96];
    std::snprintf(asset, sizeof asset, "Assets/GameMain/Entities/Cars/Car_%02d_%d.object", shape, 1 + shape % 5);
    options.carAsset = asset;
    physics_scenario::LaunchScenario scenario(options);
    physics_scenario::LaunchResult r = scenario.Run();
    ASSERT_TRUE(r.rested);
    EXPECT_GT(r.lowestCenterOfMass, -0.05f);
    EXPECT_EQ(r.wheelsAtRest, 4);
    EXPECT_GT(r.uprightAtRest, 0.999f);
    EXPECT_EQ(r.flagMismatches, 0);
  }
}

}  // namespace run_test
