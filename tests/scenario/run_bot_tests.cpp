// Whole runs through the real game, headless, played by the autoplay bot: launch, flight, props,
// rest, reward, upgrades between runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/run/autoplay_bot.h"
#include "game/run/game_base.h"
#include "game/run/prop.h"
#include "game/shell/constant.h"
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
  const auto& segments = GameBase::groundList();
  for (size_t a = 0; a < segments.size(); ++a) {
    if (!segments[a]) continue;
    ++registered;
    EXPECT_EQ(segments[a]->GetTransform().Position(), engine::Vector3(0, 0, 500.0f * static_cast<float>(a + 1)));
    EXPECT_EQ(GameBase::nowXIndex()[a], 0);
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
