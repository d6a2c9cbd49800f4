// The main form through the whole start-up: launch, ready screen, the form and its notifications, a tap
// on the start area, the run.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "framework/ui/ui_component.h"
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
