// The main form through the whole start-up: launch, ready screen, the form and its notifications, a tap
// on the start area, the run.
#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/dialogs/guide_dialog_from.h"
#include "game/run/car.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;

namespace {

MenuForm* Menu() { return dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm)); }
ProcedureReady* Ready() {
  auto* p = GameEntry::Procedure();
  return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
}

}  // namespace

TEST(MenuScenario, LaunchShowsTheMainFormRunsTheNotificationsAndATapStartsTheRun) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 20.0)) << s.CurrentProcedureName();

  // The form opens when the first camera move ends, with the ready procedure as its user data.
  ASSERT_TRUE(s.RunUntil([&] { return Menu() != nullptr; }, 10.0));
  MenuForm* menu = Menu();
  EXPECT_EQ(menu->ProcedureMenu(), Ready());
  EXPECT_EQ(menu->GetObj("Money")->GetComponent<engine::Text>()->GetText(), "0");
  EXPECT_EQ(menu->GetObj("Point")->GetComponent<engine::Text>()->GetText(), "Target 400m");
  EXPECT_EQ(menu->GetObj("StrengthText")->GetComponent<engine::Text>()->GetText(), "Lv.1");
  EXPECT_EQ(menu->GetObj("StrengthText2")->GetComponent<engine::Text>()->GetText(), "100%");

  // The notification sequence finishes; a first player gets the aiming guide (form 106).
  ASSERT_TRUE(s.RunUntil([&] { return Ready()->CanStart(); }, 10.0));
  EXPECT_EQ(Ready()->GetMenuForm(), menu);
  EXPECT_TRUE(s.DataNodeBool(Constant::Setting::CanShowBuy));
  auto guideShown = [] { return UIExtension::GetUIForm(GameEntry::UI(), 106) != nullptr; };
  auto guideLogged = [&] { return s.LogContains("Open UI form 'Assets/GameMain/UI/UIForms/GuideDialogFrom.object' failure"); };
  EXPECT_TRUE(s.RunUntil([&] { return guideShown() || guideLogged(); }, 2.0))
      << "guide 1 opens, or its missing layout is logged";
  EXPECT_TRUE(menu->GetObj("StartTip")->ActiveInHierarchy()) << "the launch hint shows once a start is possible";
  EXPECT_TRUE(menu->GetObj("ReadyUI")->ActiveInHierarchy());
  EXPECT_FALSE(menu->GetObj("RunUI")->ActiveInHierarchy());
  for (const std::string& e : s.Errors()) ADD_FAILURE() << e;

  // A tap on the start area (between the buttons) starts the run.
  ASSERT_TRUE(s.TapWidget("RectButton"));
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureMain>(); }, 2.0))
      << "still in " << s.CurrentProcedureName();
  s.Frames(2);
  EXPECT_FALSE(menu->GetObj("ReadyUI")->ActiveInHierarchy()) << "the run shows its display instead";
  EXPECT_TRUE(menu->GetObj("RunUI")->ActiveInHierarchy());
}

namespace {

// Where the car marker sits against the bar, in screen pixels: its centre's distance from the fill's
// end along the bar, and whether the centre lies on the bar.
struct MarkerPlace {
  float fromFillEnd;
  bool onBar;
};

MarkerPlace PlaceOfMarker(MenuForm& menu) {
  engine::GameObject* bar = menu.GetObj("Progress2");
  auto* image = bar->GetComponent<engine::Image>();
  engine::Rect r = bar->GetComponent<engine::RectTransform>()->ScreenRect();
  engine::Vector2 c = engine::WidgetScreenCenter(*menu.GetObj("CurrentS"));
  float fillEnd = r.x + r.width * (image ? image->FillAmount() : 0.0f);
  return {c.x - fillEnd, c.x >= r.x - 0.5f && c.x <= r.x + r.width + 0.5f && c.y >= r.y && c.y <= r.y + r.height};
}

}  // namespace

TEST(MenuScenario, FirstRunHudMarkerRidesTheFillAndTheSteeringHintGoesAtTheFirstSteer) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([&] { return Ready() && Ready()->CanStart(); }, 40.0));
  MenuForm* menu = Menu();
  ASSERT_NE(menu, nullptr);
  {
    // A fresh save's first ready screen: nothing driven yet, the car waits at the bar's start.
    s.Frames(2);
    MarkerPlace p = PlaceOfMarker(*menu);
    EXPECT_NEAR(p.fromFillEnd, 0.0f, 1.5f) << "the marker stood in the bar's middle at 'Best 0m'";
    EXPECT_TRUE(p.onBar);
  }
  ASSERT_TRUE(s.TapWidget("RectButton"));
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureMain>(); }, 2.0));
  auto steerLine = [&] { return menu->GetObj("SteerText")->ActiveInHierarchy(); };
  bool lineBeforeLanding = false;

  // The steering guide opens when the car first lands after its flight (not at the run-up's ground
  // contact); through the flight and after it the marker stays on the bar at the end of the fill,
  // upright and sideways.
  auto* guide = static_cast<GuideDialogFrom*>(nullptr);
  auto guideOpen = [&] {
    guide = dynamic_cast<GuideDialogFrom*>(UIExtension::GetUIForm(GameEntry::UI(), GuideDialogFrom::FormId));
    return guide && guide->GuideIndex() == 2;
  };
  Car* car = s.World().FindObjectOfType<Car>();
  ASSERT_NE(car, nullptr);
  bool flew = false;
  ASSERT_TRUE(s.RunUntil([&] {
    flew = flew || (car->IsAir() && car->GetTransform().Position().y > 20.0f);
    lineBeforeLanding = lineBeforeLanding || steerLine();
    return guideOpen();
  }, 30.0));
  EXPECT_TRUE(flew) << "the guide opened before the flight";
  EXPECT_FALSE(lineBeforeLanding) << "a steering hint on the run-up or in the flight, where nobody steers";
  EXPECT_FALSE(car->IsAir()) << "the guide opens on the ground";
  float lastFill = -1.0f;
  for (int i = 0; i < 16; ++i) {
    s.Advance(0.5);
    MarkerPlace p = PlaceOfMarker(*menu);
    EXPECT_NEAR(p.fromFillEnd, 0.0f, 1.5f) << i;
    EXPECT_TRUE(p.onBar) << i;
    lastFill = menu->GetObj("Progress2")->GetComponent<engine::Image>()->FillAmount();
  }
  EXPECT_GT(lastFill, 0.2f) << "the run went some way along the bar";
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  for (auto [sw, sh] : {std::pair{w, h}, std::pair{h, w}}) {
    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
    engine::Screen::SetSize(sw, sh);
    s.Frames(3);
    MarkerPlace p = PlaceOfMarker(*menu);
    EXPECT_NEAR(p.fromFillEnd, 0.0f, 1.5f);
    EXPECT_TRUE(p.onBar);
  }
  engine::Screen::SetSize(w, h);

  // The hint waits while the player does not steer, and goes at the first steer.
  EXPECT_TRUE(guideOpen()) << "the steering guide waits for a steer";
  EXPECT_FALSE(steerLine()) << "one steering hint at a time: the guide's";
  engine::Vector2 from(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.75f);
  s.Drag(from, from + engine::Vector2(static_cast<float>(w) * 0.15f, 0.0f), 10);
  EXPECT_TRUE(s.RunUntil([&] { return !guideOpen(); }, 2.0)) << "the steering guide goes at the first steer";
  s.Advance(0.5);
  EXPECT_FALSE(steerLine()) << "the run display's line came up once the guide had gone";
  EXPECT_EQ(s.SettingInt(Constant::Setting::Guide2), 1) << "and is not offered again";
}

TEST(MenuScenario, APlayerPastTheSteeringGuideIsToldHowToSteerAtTheLandingOnly) {
  // A save whose steering guide was given: no guide at the landing, the run display's line instead,
  // from the landing until the first steer.
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([&] { return Ready() && Ready()->CanStart(); }, 40.0));
  GameEntry::Setting()->SetInt(Constant::Setting::Guide2, 1);
  MenuForm* menu = Menu();
  ASSERT_NE(menu, nullptr);
  auto steerLine = [&] { return menu->GetObj("SteerText")->ActiveInHierarchy(); };
  ASSERT_TRUE(s.TapWidget("RectButton"));
  ASSERT_TRUE(s.RunUntil([&] { return ProcedureMain::CurrentRun() != nullptr; }, 2.0));
  const GameBase* run = ProcedureMain::CurrentRun();
  bool lineBeforeLanding = false;
  ASSERT_TRUE(s.RunUntil([&] {
    lineBeforeLanding = lineBeforeLanding || steerLine();
    return run->Landed();
  }, 30.0));
  EXPECT_FALSE(lineBeforeLanding) << "the line showed on the run-up or in the flight";
  s.Frames(2);
  EXPECT_TRUE(steerLine()) << "no steering hint at the landing";
  EXPECT_EQ(UIExtension::GetUIForm(GameEntry::UI(), GuideDialogFrom::FormId), nullptr) << "the guide again";
  s.Advance(2.0);
  EXPECT_TRUE(steerLine()) << "the line waits for a steer";
  const float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
  engine::Vector2 from(w * 0.5f, h * 0.75f);
  s.Drag(from, from + engine::Vector2(w * 0.15f, 0.0f), 10);
  s.Frames(2);
  EXPECT_FALSE(steerLine()) << "the line goes at the first steer";
}
