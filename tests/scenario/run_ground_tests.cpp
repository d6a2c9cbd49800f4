// The road of a run through the real game and its shipped ground scenes, loaded as the run asks for
// them: from the release on, a road tile lies under the car and the ground goes on ahead of it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/render_settings.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/config_component.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/run/level_look.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Quellar::testing::ScenarioOptions;
using Keys = Quellar::Constant::Setting;

namespace {

constexpr float kHalfTile = 250.0f;
// The follow camera stands some 30 units behind the car and draws 300 units far.
constexpr float kAhead = 250.0f;

/// The run controller while a run is being driven (released, not yet at rest).
GameBase* DrivenRun() {
  GameBase* game = ProcedureMain::CurrentRun();
  return game && game->MyCar() && !game->DialogShowed() ? game : nullptr;
}

/// The active ground tile whose square holds (x, z), among the start stretch and every segment
/// in the world; null when the car would be over empty space.
engine::GameObject* TileAt(engine::World& world, float x, float z) {
  int segments = GameEntry::Config()->LoopMapSize();
  for (int k = 0; k <= segments; ++k) {
    engine::GameObject* segment = world.Find("Ground" + std::to_string(k));
    if (!segment) continue;
    for (engine::GameObject* tile : segment->Children()) {
      if (!tile->ActiveInHierarchy()) continue;
      engine::Vector3 c = tile->GetTransform().Position();
      if (std::fabs(x - c.x) <= kHalfTile && std::fabs(z - c.z) <= kHalfTile) return tile;
    }
  }
  return nullptr;
}

bool RoadTileAt(engine::World& world, float x, float z) {
  engine::GameObject* tile = TileAt(world, x, z);
  return tile && tile->FindChild("Road") && tile->FindChild("Road")->ActiveInHierarchy();
}

/// Every driving frame where the road is missing under the car or ahead of it.
struct RoadWatch {
  int frames = 0;
  int noRoadUnder = 0;
  std::vector<std::string> misses;

  void Look(engine::World& world, const engine::Vector3& p) {
    ++frames;
    char line[128];
    if (!RoadTileAt(world, p.x, p.z)) {
      ++noRoadUnder;
      std::snprintf(line, sizeof line, "no road under the car at (%.0f, %.0f)", p.x, p.z);
      misses.push_back(line);
    } else if (!TileAt(world, p.x, p.z + kAhead)) {
      std::snprintf(line, sizeof line, "no ground %.0f ahead of the car at (%.0f, %.0f)", kAhead, p.x, p.z);
      misses.push_back(line);
    }
  }
  std::string Report() const {
    return std::to_string(misses.size()) + " of " + std::to_string(frames) + " driving frames (" +
           std::to_string(noRoadUnder) + " with no road under the car), first: " +
           (misses.empty() ? std::string("-") : misses.front());
  }
};

/// A fresh save, but for the player's level.
ScenarioOptions AtLevel(int level) {
  ScenarioOptions options;
  options.prepareSaveDir = [level](const std::string& dir) {
    framework::SettingComponent saved;
    saved.SetFilePath(dir + "/settings.json");
    saved.SetInt(Keys::GameLevel, level);
    saved.Save();
  };
  return options;
}

class FirstRun : public ::testing::TestWithParam<int> {};

TEST_P(FirstRun, EveryDrivingFrameHasARoadTileUnderTheCarAndGroundAhead) {
  Scenario s(AtLevel(GetParam()));
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 1);
  RoadWatch watch;
  bool done = s.RunUntil([&] {
    if (GameBase* game = DrivenRun()) watch.Look(s.World(), game->MyCar()->GetTransform().Position());
    return bot->Finished();
  }, 120.0);
  ASSERT_TRUE(done) << s.CurrentProcedureName();
  ASSERT_EQ(bot->Runs().size(), 1u);
  EXPECT_GT(bot->Runs()[0].distance, 300) << "the run reaches past the start stretch";
  EXPECT_GT(watch.frames, 600);
  EXPECT_TRUE(watch.misses.empty()) << watch.Report();
  EXPECT_TRUE(s.Errors().empty()) << s.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Levels, FirstRun, ::testing::Values(1, 2, 6),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

// A car driven fast along the road, past the end of the segments and round them again: every segment
// is loaded on demand as the car comes to it and then moved ahead of it, with no gap in between.
TEST(RunGround, AFastCarFindsTheRoadLoadedAndRecycledAllTheWay) {
  Scenario s(AtLevel(1));
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 1);
  ASSERT_TRUE(s.RunUntil([] { return GameEntry::Config() != nullptr; }, 5.0));
  const int segments = GameEntry::Config()->LoopMapSize();
  const float goal = 2.0f * static_cast<float>(segments) * GameBase::TileSize + 1000.0f;
  RoadWatch watch;
  float z = 0.0f;
  bool arrived = s.RunUntil([&] {
    GameBase* game = DrivenRun();
    if (!game) return false;
    engine::Vector3 p = game->MyCar()->GetTransform().Position();
    z = p.z;
    if (p.z > 100.0f) {
      // Past the kick, keep the car going at 300 units a second whatever its fuel.
      engine::Rigidbody* body = game->MyCar()->CachedRigidbody();
      engine::Vector3 v = body->Velocity();
      if (v.z < 300.0f) body->SetVelocity(engine::Vector3(v.x, v.y, 300.0f));
    }
    watch.Look(s.World(), p);
    return p.z > goal;
  }, 120.0);
  ASSERT_TRUE(arrived) << "stopped at z " << z << " in " << s.CurrentProcedureName();
  EXPECT_TRUE(watch.misses.empty()) << watch.Report();
  for (int i = 0; i < segments; ++i) EXPECT_NE(GameEntry::Procedure()->GetProcedure<ProcedureMain>()->Game(GameMode::Survival)->Ground().Segments()[static_cast<size_t>(i)], nullptr) << i;
  EXPECT_TRUE(s.Errors().empty()) << s.Errors().front();
}

}  // namespace

// The world's look follows the player's level: the shipped looks give the ten levels of a new
// player's first thirty runs several distinct skies and grounds, the fog always melts into the
// horizon, and the shared grass of every ground tile takes the look's colour.
TEST(RunGround, TheWorldLooksDifferentAsTheLevelsGoBy) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 30.0));
  auto* look = s.World().FindObjectOfType<LevelLook>();
  ASSERT_NE(look, nullptr) << "the main scene carries the level look";
  auto* env = look->GetGameObject()->GetComponent<engine::RenderSettings>();
  ASSERT_NE(env, nullptr);
  auto grass = engine::Material::FromContent(nlohmann::json("Assets/GameMain/Materials/World/Grass.mat"));
  // A ground tile draws with the shared grass.
  bool tileShared = false;
  if (engine::GameObject* ground = s.Find("Ground0"))
    for (auto* r : ground->GetComponentsInChildren<engine::MeshRenderer>(true))
      tileShared = tileShared || r->SharedMaterial() == grass;
  EXPECT_TRUE(tileShared) << "the ground tiles point at the shared grass";

  std::set<std::string> names;
  std::set<std::vector<float>> skies, grounds;
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    GameEntry::Setting()->SetInt(Keys::GameLevel, level);
    s.Frames(2);
    ASSERT_GE(look->Current(), 0);
    const LevelLook::Look& l = look->Looks()[static_cast<size_t>(look->Current())];
    names.insert(l.name);
    EXPECT_EQ(env->look.skyHorizon, l.skyHorizon);
    EXPECT_EQ(env->look.fogColor, env->look.skyHorizon) << "the far ground fades into the horizon";
    skies.insert({env->look.skyTop.r, env->look.skyTop.g, env->look.skyTop.b});
    engine::Vector4 g = grass->Color();
    grounds.insert({g.r, g.g, g.b});
  }
  EXPECT_GE(names.size(), 4u);
  EXPECT_EQ(skies.size(), names.size());
  EXPECT_EQ(grounds.size(), names.size());
  // Level 11 starts the round again.
  GameEntry::Setting()->SetInt(Keys::GameLevel, 11);
  s.Frames(2);
  EXPECT_EQ(look->Current(), look->LookIndexFor(1));
  GameEntry::Setting()->SetInt(Keys::GameLevel, 1);
  s.Frames(2);
}
