/*
 * Drives a BaseComponent attached to an engine::World that runs on a test clock, so time moves
 * only when a test steps frames. Game speed has no second copy to compare against: tests set it
 * through the component and read it back from the world's time scale, and the other way round.
 * Pausing, routines and values read from content are all judged by their effect on that scale or
 * on the game time it produces.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "framework/base/base_component.h"

using framework::BaseComponent;

namespace {
// Members are built in declaration order, and each needs the one before it: the world makes root,
// and root makes base. Both pointers are borrowed, so no test deletes them.
struct BaseFixture : ::testing::Test {
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("GameFramework");
  BaseComponent* base = root->AddComponent<BaseComponent>();
};

// The coroutine keeps a reference to the flag, so the caller's variable must outlive every step
// that could resume it.
engine::Routine WaitOneSecond(bool& done) {
  co_await engine::WaitForSeconds{1.0f};
  done = true;
}
}  // namespace

TEST_F(BaseFixture, GameSpeedIsTheWorldTimeScale) {
  struct Case {
    float set;
    float expected;
  };
  // The cases run in order on one component, so a refused value expects the speed left by the case
  // before it. NaN and infinity expect 0 because -3 was clamped to 0 just before; moved behind the
  // 1.0 case they would have to expect 1.
  const std::vector<Case> cases = {
      {2.0f, 2.0f},
      {0.25f, 0.25f},
      {0.0f, 0.0f},
      {-3.0f, 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},  // refused: the previous speed stays
      {std::numeric_limits<float>::infinity(), 0.0f},
      {1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    base->SetGameSpeed(c.set);
    EXPECT_EQ(base->GameSpeed(), c.expected);
    EXPECT_EQ(world.TimeScale(), c.expected);
  }
  world.SetTimeScale(0.5f);  // set elsewhere: the service reports the truth
  EXPECT_EQ(base->GameSpeed(), 0.5f);
  EXPECT_FALSE(base->IsNormalGameSpeed());
  base->ResetNormalGameSpeed();
  EXPECT_TRUE(base->IsNormalGameSpeed());
  EXPECT_EQ(world.TimeScale(), 1.0f);
}

TEST_F(BaseFixture, SlowGameStretchesRoutinesHostedOnTheBase) {
  bool done = false;
  base->SetGameSpeed(0.5f);
  base->StartRoutine(WaitOneSecond(done));
  world.StepFrames(110, 1.0 / 60);  // 1.83 s real = 0.92 s game
  EXPECT_FALSE(done);
  // Now 120 frames have run: 2 s real at half speed is 1 s of game time, which ends the wait.
  world.StepFrames(10, 1.0 / 60);
  EXPECT_TRUE(done);
}

TEST_F(BaseFixture, PauseAndResumeBringBackTheSpeed) {
  base->SetGameSpeed(1.5f);
  base->PauseGame();
  EXPECT_TRUE(base->IsGamePaused());
  base->PauseGame();  // twice: still remembers 1.5
  EXPECT_EQ(world.TimeScale(), 0.0f);
  double before = world.GetTime().time;
  world.StepFrames(10);
  EXPECT_EQ(world.GetTime().time, before);
  base->ResumeGame();
  EXPECT_EQ(base->GameSpeed(), 1.5f);
  base->ResumeGame();  // not paused: nothing changes
  EXPECT_EQ(base->GameSpeed(), 1.5f);
}

TEST_F(BaseFixture, VersionsFrameRateAndResourceMode) {
  EXPECT_FALSE(base->EditorResourceMode());
  base->SetGameVersion("1.2.3");
  base->SetInternalApplicationVersion(42);
  EXPECT_EQ(base->GameVersion(), "1.2.3");
  EXPECT_EQ(base->InternalApplicationVersion(), 42);
  EXPECT_EQ(base->FrameRate(), 60);
  // 30 is accepted, while 0 and -5 leave it unchanged.
  base->SetFrameRate(30);
  base->SetFrameRate(0);
  base->SetFrameRate(-5);
  EXPECT_EQ(base->FrameRate(), 30);
}

TEST(BaseContent, SpeedAndFrameRateFromContentApplyWhenTheServiceWakes) {
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("GameFramework");
  BaseComponent base;  // not attached: values are kept until it is
  base.Deserialize(nlohmann::json::parse(R"({"frameRate":30,"gameSpeed":0.5})"));
  EXPECT_EQ(base.FrameRate(), 30);
  EXPECT_EQ(base.GameSpeed(), 0.5f);
  EXPECT_EQ(world.TimeScale(), 1.0f);
  auto owned = std::make_unique<BaseComponent>();
  owned->Deserialize(nlohmann::json::parse(R"({"gameSpeed":0.5})"));
  // Attaching is the step that pushes the stored 0.5 into the world; until then the scale stayed
  // at 1.
  root->AttachComponent(std::move(owned));
  EXPECT_EQ(world.TimeScale(), 0.5f);
}
