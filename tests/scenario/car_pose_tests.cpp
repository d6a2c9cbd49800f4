// The car's pose between runs, on the shipped content: after a whole run and an upgrade the car
// stands on the start line facing straight down the road (+z), on the ready screen and through the
// run-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/shell/constant.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Keys = Quellar::Constant::Setting;

namespace {

// Confirms what holds the ready screen, as a player would: the garage after a level-up, unlocks,
// the daily gift.
void ConfirmDialogs(Scenario& s) {
  auto* ui = GameEntry::UI();
  if (UIExtension::GetUIForm(ui, 103)) s.TapWidget("Back");
  for (int id : {104, 105})
    if (UGuiForm* form = UIExtension::GetUIForm(ui, id)) form->ReceiveMessage("OnSuerButtonClick", "");
}

Entity* ReadyCar() {
  auto* procedures = GameEntry::Procedure();
  auto* ready = procedures ? procedures->GetProcedure<ProcedureReady>() : nullptr;
  return ready ? ready->MyCar() : nullptr;
}

std::string Pose(const engine::Transform& t) {
  engine::Vector3 f = t.Forward(), e = t.EulerAngles(), p = t.Position();
  char buf[200];
  std::snprintf(buf, sizeof buf, "forward (%.3f, %.3f, %.3f), euler (%.1f, %.1f, %.1f), at (%.1f, %.1f, %.1f)",
                static_cast<double>(f.x), static_cast<double>(f.y), static_cast<double>(f.z),
                static_cast<double>(e.x), static_cast<double>(e.y), static_cast<double>(e.z),
                static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
  return buf;
}

// Straight down the road: the forward vector within about 2 degrees of +z.
bool FacesDownTheRoad(const engine::Transform& t) {
  engine::Vector3 f = t.Forward();
  return f.z > 0.9994f && std::fabs(f.x) < 0.035f;
}

}  // namespace

TEST(CarPose, StandsStraightOnTheStartLineAfterARunAndAnUpgrade) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 1, [](AutoplayBot::Options& o) { o.buyUpgrades = false; });
  ASSERT_TRUE(s.RunUntil([&] { return bot->Finished(); }, 300.0)) << s.CurrentProcedureName();
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 5.0));
  s.App().SetBeforeFrame(nullptr);  // the player from here on

  // Through the camera's return and the notifications (the upgrade guide among them).
  for (int frame = 0; frame < 600; ++frame) {
    Entity* car = ReadyCar();
    if (car && car->Available()) {
      ASSERT_TRUE(FacesDownTheRoad(car->GetTransform())) << "frame " << frame << ": " << Pose(car->GetTransform());
    }
    s.Frames(1);
  }
  auto* ready = GameEntry::Procedure()->GetProcedure<ProcedureReady>();
  ASSERT_TRUE(s.RunUntil([&] {
    ConfirmDialogs(s);
    return ready->CanStart();
  }, 20.0));

  auto* menu = dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm));
  ASSERT_NE(menu, nullptr);
  int level = s.SettingInt(Keys::ForceLevel, 0);
  menu->OnAddForceButtonClick(true);
  ASSERT_EQ(s.SettingInt(Keys::ForceLevel, 0), level + 1) << "the first run pays for the first upgrade";
  for (int frame = 0; frame < 120; ++frame) {
    s.Frames(1);
    Entity* car = ReadyCar();
    ASSERT_TRUE(car && car->Available());
    ASSERT_TRUE(FacesDownTheRoad(car->GetTransform())) << "after the upgrade, frame " << frame << ": "
                                                      << Pose(car->GetTransform());
  }

  // The player presses with the indicator straight ahead: a perfect start, yaw 0.
  engine::GameObject* arrow = s.Find("ArrowObj");
  ASSERT_NE(arrow, nullptr);
  arrow->GetTransform().SetLocalEulerAngles(engine::Vector3(0.0f));
  ready->StartGame(0);
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureMain>(); }, 2.0));
  GameBase* game = ProcedureMain::CurrentRun();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->ChooseZXAngle(), 0.0f);
  // Held for a second, released, pushed along the run-up to the kick at z = 80.
  int frames = 0;
  bool released = false;
  while (game->MyCar() && !game->AddedForce() && frames < 600) {
    const engine::Transform& t = game->MyCar()->GetTransform();
    released = released || !game->DialogShowed();
    ASSERT_TRUE(FacesDownTheRoad(t)) << "run-up frame " << frames << ": " << Pose(t);
    s.Frames(1);
    ++frames;
  }
  EXPECT_TRUE(released);
  EXPECT_TRUE(game->AddedForce()) << "the car never reached the kick";
}

TEST(CarPose, TheRunStopsWhereTheRoadSignSaysAndThatIsTheSavedBest) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 2, [](AutoplayBot::Options& o) {
    o.profile.readMin = o.profile.readMax = 3.0f;  // the player reads the reward a while; a rolling car would move on
  });
  int signs = 0;
  GameBase* game = nullptr;
  float zAtSign = 0.0f;
  ASSERT_TRUE(s.RunUntil([&] {
    GameBase* g = ProcedureMain::CurrentRun();
    if (g && g->MyCar() && g->DialogShowed() && g->AddedForce() && !g->GameOver() && game != g) {
      game = g;
      zAtSign = g->MyCar()->GetTransform().Position().z;
      ++signs;
    }
    if (g && game == g && g->GameOver()) {
      EXPECT_EQ(g->MyCar()->GetTransform().Position().z, zAtSign) << "run " << signs;
      game = nullptr;
    }
    return bot->Finished();
  }, 400.0));
  EXPECT_EQ(signs, 2);
  int best = 0;
  for (const auto& r : bot->Runs()) best = std::max(best, r.distance);
  EXPECT_EQ(s.SettingInt(Keys::GameMAXDis), best);
}
