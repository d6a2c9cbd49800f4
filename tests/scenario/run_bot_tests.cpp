// Whole runs through the real game, headless, played by the autoplay bot: launch, flight, props,
// rest, reward, upgrades between runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "framework/procedure/procedure_component.h"
#include "game/run/autoplay_bot.h"
#include "game/run/game_base.h"
#include "game/run/prop.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Keys = Quellar::Constant::Setting;

namespace {

void PrintErrors(const Scenario& s) {
  int shown = 0;
  for (const std::string& e : s.Errors())
    if (shown++ < 20) std::printf("  error: %s\n", e.c_str());
}

/// The survival controller's road (kept between runs).
const GroundStreamer& SurvivalGround() {
  return GameEntry::Procedure()->GetProcedure<ProcedureMain>()->Game(GameMode::Survival)->Ground();
}

}  // namespace

TEST(RunBot, ThreeRunsInARowEarnMoneyAndDistance) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  AutoplayBot::Options options;
  options.maxRuns = 3;
  auto bot = AutoplayBot::Install(s.App(), options);
  bool done = s.RunUntil([&] { return bot->Finished(); }, 600.0);
  std::printf("%s\n", bot->Summary().c_str());
  PrintErrors(s);
  ASSERT_TRUE(done) << s.CurrentProcedureName();
  ASSERT_EQ(bot->Runs().size(), 3u);
  for (const auto& r : bot->Runs()) {
    EXPECT_GT(r.distance, 100) << "run " << r.run;
    EXPECT_GT(r.moneyAfter, r.moneyBefore) << "run " << r.run;
  }
  EXPECT_TRUE(bot->Runs()[0].perfect);  // the very first run always is
  EXPECT_EQ(s.SettingInt(Keys::GameMAXDis), std::max({bot->Runs()[0].distance, bot->Runs()[1].distance,
                                                      bot->Runs()[2].distance}));
  EXPECT_TRUE(s.Errors().empty());

  // Back on the ready screen the road is laid out as at the start and every prop is in its place.
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 5.0));
  int registered = 0;
  const GroundStreamer& ground = SurvivalGround();
  const auto& segments = ground.Segments();
  for (size_t a = 0; a < segments.size(); ++a) {
    if (!segments[a]) continue;
    ++registered;
    EXPECT_EQ(segments[a]->GetTransform().Position(), engine::Vector3(0, 0, 500.0f * static_cast<float>(a + 1)));
    EXPECT_EQ(ground.Columns()[a], 0);
  }
  EXPECT_GE(registered, 1);
  int props = 0;
  for (engine::GameObject* g : s.World().FindGameObjectsWithTag("MapObject"))
    if (auto* p = g->GetComponent<Prop>()) {
      ++props;
      EXPECT_EQ(g->GetTransform().LocalPosition(), p->DefPosition()) << g->Name();
    }
  EXPECT_GT(props, 50);
}

// During a run the ground far from the car and the props taken are switched off; when the run is
// over every tile and every prop is live again and back in its place (nothing stays hidden for the
// next run).
TEST(RunBot, SwitchedOffGroundAndPropsComeBackWhenTheRunEnds) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  AutoplayBot::Options options;
  options.maxRuns = 8;  // a few runs before one leaves whole segments behind
  auto bot = AutoplayBot::Install(s.App(), options);
  auto tiles = [] {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* segment : SurvivalGround().Segments())
      if (segment)
        for (engine::GameObject* tile : segment->Children()) out.push_back(tile);
    return out;
  };
  int offSeen = 0, movedAwayOff = 0;
  bool done = s.RunUntil(
      [&] {
        if (s.InProcedure<ProcedureMain>()) {
          for (engine::GameObject* t : tiles()) offSeen += !t->ActiveSelf();
          for (Prop* p : s.World().FindObjectsOfType<Prop>(true))
            movedAwayOff += !p->GetGameObject()->ActiveSelf() && p->GetTransform().Position().x == -1000.0f;
        }
        return bot->Finished();
      },
      900.0);
  PrintErrors(s);
  ASSERT_TRUE(done) << s.CurrentProcedureName();
  EXPECT_GT(offSeen, 0) << "tiles far from the car are switched off in a run";
  EXPECT_GT(movedAwayOff, 0) << "taken props are switched off";
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 5.0));
  ASSERT_FALSE(tiles().empty());
  for (engine::GameObject* t : tiles()) EXPECT_TRUE(t->ActiveSelf()) << t->Name();
  int props = 0;
  for (Prop* p : s.World().FindObjectsOfType<Prop>(true)) {
    engine::GameObject* g = p->GetGameObject();
    if (!g->CompareTag("MapObject")) continue;
    ++props;
    EXPECT_TRUE(g->ActiveInHierarchy()) << g->Name();
    EXPECT_EQ(g->GetTransform().LocalPosition(), p->DefPosition()) << g->Name();
  }
  EXPECT_GT(props, 50);
  EXPECT_TRUE(s.Errors().empty());
}
