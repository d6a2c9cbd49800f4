// The main form on the real game, headless: upgrades, free offers, display rules, badges and input.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event.h"
#include "tests/support/date_clock_pin.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/datanode/data_node_component.h"
#include "framework/event/event_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/formula/calculator_utility.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using S = Constant::Setting;

namespace {

// Runs the main form inside a booted game by calling its handlers directly, then reads the outcome
// from settings, data nodes, widgets and the scripted native side. Each row here ties one
// upgrade's handler, saved level and price formula to its widgets and reports, so the same checks
// cover all four. Tests usually write the saved state first and then ask the form to refresh.
// Events, native answers and animations need time, so frames are run before their effects are
// checked.
struct UpgradeRow {
  const char* name;
  // The argument tells a press (true) from a release (false), and just the press may act.
  void (MenuForm::*press)(bool);
  const char* levelKey;
  // Returns the formula as text, not a price; Cost evaluates it.
  const std::string& (ConfigComponent::*cost)() const;
  // Name of the widget with the price. It is hidden while a free offer takes its place, and Button
  // also uses it to find the upgrade's toggle.
  const char* costText;
  const char* levelText;
  const char* percentText;
  // This widget and the next are shown together during a free offer and hidden otherwise.
  const char* ads;
  const char* offer;
  // Image whose alpha marks the upgrade pressed last: 1 when highlighted, 0.4 when not.
  const char* line;
  // First argument of the native "buy" report, followed there by the price paid.
  const char* buyId;
  int eventCode;
  int index;  // of ShowFreeUpgrade
};

// Order matters: tests pick rows by position, such as kUpgrades[2] for Oil, while ShowFreeUpgrade
// counts from 1, so that same row has index 3.
const std::vector<UpgradeRow> kUpgrades = {
    {"Force", &MenuForm::OnAddForceButtonClick, S::ForceLevel, &ConfigComponent::ForceMoneyCalculator, "StrNeedGold",
     "StrengthText", "StrengthText2", "StrengthAds", "StrengthG", "StrengthLine", "1", 60000, 1},
    {"Drag", &MenuForm::OnDragButtonClick, S::DragLevel, &ConfigComponent::DragMoneyCalculator, "SpeNeedGold",
     "SpeedText", "SpeedText2", "SpeedAds", "SpeedG", "SpeedLine", "2", 61000, 2},
    {"Oil", &MenuForm::OnAddOilButtonClick, S::OilLevel, &ConfigComponent::OilMoneyCalculator, "BouNeedGold",
     "BounceText", "BounceText2", "BounceAds", "BounceG", "BounceLine", "3", 62000, 3},
    {"OffLine", &MenuForm::OnAddOffLineButtonClick, S::OffLineLevel, &ConfigComponent::OffLineMoneyCalculator,
     "TimNeedGold", "TimeText", "TimeText2", "TimeAds", "TimeG", "TimeLine", "4", 63000, 4},
};

// Boots a whole game for each test and waits on the ready screen. Settings changed by a test are
// read by the form when it is next refreshed or pressed.
class MenuFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Boot());
    // A form on screen is not enough: until CanStart holds, the opening sequence is still running
    // and could change what a test has just set up.
    ASSERT_TRUE(s.RunUntil([&] { return Ready() && Menu() && Ready()->CanStart(); }, 30.0))
        << "stuck in " << s.CurrentProcedureName();
    menu = Menu();
  }
  // Null whenever another procedure is current, so it also answers whether the game is still on
  // the ready screen.
  ProcedureReady* Ready() {
    auto* p = GameEntry::Procedure();
    return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
  }
  MenuForm* Menu() { return dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm)); }
  framework::SettingComponent& Settings() { return *GameEntry::Setting(); }
  std::string Text(const std::string& widget) { return menu->GetObj(widget)->GetComponent<engine::Text>()->GetText(); }
  bool Active(const std::string& widget) { return menu->GetObj(widget)->ActiveSelf(); }
  // Evaluated afresh on each call, so after a purchase it gives the price of the next level. Keep
  // the value from before the press if the old price is needed.
  float Cost(const UpgradeRow& u) { return CalculatorUtility::Calculator((GameEntry::Config()->*u.cost)()); }
  // Climbs from the price text to the nearest parent with a toggle, so the test needs no name for
  // the button itself. Null if no parent has one.
  engine::Toggle* Button(const UpgradeRow& u) {
    for (auto* g = menu->GetObj(u.costText); g; g = g->Parent())
      if (auto* t = g->GetComponent<engine::Toggle>()) return t;
    return nullptr;
  }
  float LineAlpha(const UpgradeRow& u) { return menu->GetObj(u.line)->GetComponent<engine::Image>()->Color().a; }
  // Changes the saved balance without telling the form; a test that looks at the buttons calls
  // UpdateButton afterwards.
  void SetMoney(int money) { Settings().SetInt(S::GameMoney, money); }
  int Money() { return Settings().GetInt(S::GameMoney, 0); }

  Scenario s;
  MenuForm* menu = nullptr;
};

TEST_F(MenuFormTest, PaidUpgradesTakeTheTruncatedFormulaPriceOnlyWhenAffordable) {
  // money relative to the price: -1 is one coin short, 0 exactly the price (rounded up), +1000 plenty.
  for (const UpgradeRow& u : kUpgrades) {
    for (int margin : {-1, 0, 1000}) {
      SCOPED_TRACE(std::string(u.name) + " margin " + std::to_string(margin));
      const float cost = Cost(u);
      // The amount taken is truncated, but whether it can be afforded is decided on the full
      // value. With a cost of 12.5, a balance of 12 is refused although the charge would be 12,
      // and a balance of 13 pays 12 and keeps 1.
      const int price = static_cast<int>(cost);
      const int money = static_cast<int>(std::ceil(cost)) + margin;
      const bool affordable = cost <= static_cast<float>(money);
      SetMoney(money);
      const int level = Settings().GetInt(u.levelKey, 0);
      // The native log keeps growing over all rows and margins, so the count is compared with its
      // value before the press.
      const int buys = s.Native().Count("buy");

      (menu->*u.press)(true);

      if (affordable) {
        EXPECT_EQ(Settings().GetInt(u.levelKey, 0), level + 1);
        EXPECT_EQ(Money(), money - price);
        ASSERT_EQ(s.Native().Count("buy"), buys + 1);
        EXPECT_EQ(s.Native().CallsTo("buy").back().Text(), "buy(\"" + std::string(u.buyId) + "\", " + std::to_string(price) + ")");
        EXPECT_EQ(Text(u.costText), std::to_string(static_cast<int>(Cost(u)))) << "the next level's price";
        // The label shows the saved level plus one, and the purchase has added another: saved
        // level 0 becomes 1 and reads "Lv.2". The percentage uses the new saved level, so it reads
        // 110% there.
        EXPECT_EQ(Text(u.levelText), "Lv." + std::to_string(level + 2));
        EXPECT_EQ(Text(u.percentText), std::to_string((level + 1) * 10 + 100) + "%");
        // The balance text counts towards its new value over time, so it is read after the roll
        // has had time to finish.
        s.Advance(1.2);
        EXPECT_EQ(Text("Money"), std::to_string(money - price)) << "the roll ends on the new balance";
      } else {
        EXPECT_EQ(Settings().GetInt(u.levelKey, 0), level);
        EXPECT_EQ(Money(), money);
        EXPECT_EQ(s.Native().Count("buy"), buys);
        // A refused press must leave level, balance and reports alone and show itself just by this
        // animation on the button.
        auto* animator = Button(u)->GetGameObject()->GetComponent<engine::Animator>();
        EXPECT_EQ(animator->CurrentState(), "NotGold");
      }
      // The pressed upgrade's line is the highlighted one.
      for (const UpgradeRow& other : kUpgrades) EXPECT_FLOAT_EQ(LineAlpha(other), &other == &u ? 1.0f : 0.4f);
      s.Advance(0.5);
    }
  }
  // Each paid upgrade reported its event code.
  for (const UpgradeRow& u : kUpgrades) {
    // Of the three margins per upgrade, 0 and 1000 pay and -1 is refused, which makes two reports.
    int seen = 0;
    for (const auto& c : s.Native().CallsTo("onEvent"))
      if (c.Text() == "onEvent(" + std::to_string(u.eventCode) + ")") ++seen;
    EXPECT_EQ(seen, 2) << u.name;
  }
}

TEST_F(MenuFormTest, AReleaseNotificationChangesNothing) {
  // Plenty of money, so a lack of it cannot be why the release below buys nothing.
  SetMoney(1000000);
  menu->OnAddForceButtonClick(true);
  const int paidOnce = Money();
  // The press on Force has dimmed Drag's line, so a highlight wrongly moved by the release would
  // show as a change.
  const float before = LineAlpha(kUpgrades[1]);
  const int level = Settings().GetInt(S::DragLevel, 0);
  menu->OnDragButtonClick(false);
  EXPECT_EQ(Settings().GetInt(S::DragLevel, 0), level);
  EXPECT_EQ(Money(), paidOnce) << "only the first press paid";
  EXPECT_FLOAT_EQ(LineAlpha(kUpgrades[1]), before) << "not even the highlight moves";
}

TEST_F(MenuFormTest, ButtonsAreEnabledWhenAffordableOrOffered) {
  SetMoney(0);
  // An offer left from opening the form would keep its button enabled, so it is removed before
  // money alone is tested.
  menu->CleanFreeUp();
  menu->UpdateButton();
  for (const UpgradeRow& u : kUpgrades) EXPECT_FALSE(Button(u)->Interactable()) << u.name;
  // Rounded up to the smallest whole balance that covers the price, which tests the edge and not
  // just a rich player.
  SetMoney(static_cast<int>(std::ceil(Cost(kUpgrades[1]))));
  menu->UpdateButton();
  EXPECT_TRUE(Button(kUpgrades[1])->Interactable());
  SetMoney(0);
  menu->ShowFreeUpgrade(3);
  menu->UpdateButton();
  EXPECT_TRUE(Button(kUpgrades[2])->Interactable()) << "an offered upgrade stays pressable with no money";
  EXPECT_FALSE(Button(kUpgrades[0])->Interactable());
}

TEST_F(MenuFormTest, OneFreeOfferAtATime) {
  menu->CleanFreeUp();
  // Collects the indexes on offer and checks for each upgrade that price and offer are never
  // visible together. It runs after each change, so a half-updated row fails even if the list is
  // right.
  auto offered = [&] {
    std::vector<int> on;
    for (const UpgradeRow& u : kUpgrades)
      if (Active(u.ads)) {
        on.push_back(u.index);
        EXPECT_TRUE(Active(u.offer));
        EXPECT_FALSE(Active(u.costText));
      } else {
        EXPECT_FALSE(Active(u.offer));
        EXPECT_TRUE(Active(u.costText));
      }
    return on;
  };
  // Valid indexes are 1 to 4; the values just outside must be ignored and must not use up the
  // single offer.
  menu->ShowFreeUpgrade(0);
  menu->ShowFreeUpgrade(5);
  EXPECT_TRUE(offered().empty());
  menu->ShowFreeUpgrade(3);
  EXPECT_EQ(offered(), std::vector<int>{3});
  menu->ShowFreeUpgrade(2);
  EXPECT_EQ(offered(), std::vector<int>{3}) << "the first offer stays";
  // The same request that was refused above works once the offer is cleared, so it was the
  // standing offer that blocked it.
  menu->CleanFreeUp();
  menu->ShowFreeUpgrade(2);
  EXPECT_EQ(offered(), std::vector<int>{2});
}

TEST_F(MenuFormTest, AVideoUpgradeIsFreeAndUsesTheOfferUp) {
  menu->CleanFreeUp();
  menu->ShowFreeUpgrade(3);
  // A small balance that is not zero, so both a charge and a reset of the money would be noticed.
  SetMoney(7);
  const int level = Settings().GetInt(S::OilLevel, 0);
  menu->OnAddOilButtonClick(true);
  // The press asks for a video instead of buying. The level is checked only after the answer has
  // arrived, because that is when the upgrade is given.
  ASSERT_EQ(s.Native().Count("showAD"), 1);
  EXPECT_EQ(s.Native().CallsTo("showAD").back().Text(), "showAD(4, \"v_3\")");
  s.Advance(0.5);  // the native side answers on the main loop
  EXPECT_EQ(Settings().GetInt(S::OilLevel, 0), level + 1);
  EXPECT_EQ(Money(), 7) << "no money taken";
  // The offer is used up, so its widgets go and the price returns; the next press has to be paid
  // for.
  EXPECT_FALSE(Active("BounceAds"));
  EXPECT_FALSE(Active("BounceG"));
  EXPECT_TRUE(Active("BouNeedGold"));
  EXPECT_EQ(Text("BounceText"), "Lv." + std::to_string(level + 2));
}

TEST_F(MenuFormTest, BestDistanceLevelsUpAndOffersAFreeUpgradeNearTheTarget) {
  struct Case {
    int level, best;
    int newLevel, levelUpCount;
    bool freeUpgrade;
  };
  // Targets: level 2 at 400, 3 at 1050, 4 at 1850, 5 at 2800.
  const std::vector<Case> cases = {
      {1, 399, 1, 0, true},    // one short: no level, a free upgrade
      {1, 250, 1, 0, false},   // far from it
      {1, 400, 2, 2, false},   // 400 is not below 400
      {1, 1850, 4, 4, false},  // three targets at once
      {3, 1800, 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.best));
    // All cases use one form and one set of saved values, so the level and both results are reset
    // or the previous case would leak in.
    Settings().SetInt(S::GameLevel, c.level);
    GameEntry::DataNode()->SetBool(S::FreeUpgrade, false);
    GameEntry::DataNode()->SetInt(S::LevelUpCount, 0);
    // Raises the level while the best distance is not below the next target. From level 1, a best
    // of 1850 passes 400, 1050 and 1850 and stops before 2800, at level 4.
    menu->UpdataMixDis(c.best);
    EXPECT_EQ(Settings().GetInt(S::GameLevel, 1), c.newLevel);
    // Holds the level reached, not the number of levels gained: going from 1 to 4 leaves 4 here.
    // It stays 0 when no level was gained.
    EXPECT_EQ(GameEntry::DataNode()->GetInt(S::LevelUpCount), c.levelUpCount);
    EXPECT_EQ(GameEntry::DataNode()->GetBool(S::FreeUpgrade), c.freeUpgrade);
    ASSERT_NE(menu->LevelRow(), nullptr);
    // The form keeps the row of the level still to be reached, and the target text is taken from
    // it.
    EXPECT_EQ(menu->LevelRow()->Id(), c.newLevel + 1);
    EXPECT_EQ(Text("Point"), "Target " + std::to_string(menu->LevelRow()->Exp()) + "m");
    EXPECT_EQ(Text("FurthessText"), "Best " + std::to_string(c.best) + "m");
  }
}

TEST_F(MenuFormTest, CurrentDistanceStopsAtTheTarget) {
  Settings().SetInt(S::GameLevel, 1);
  // Makes the form pick its target row again for the level just written; the fill below is
  // measured against that target.
  menu->UpdataMixDis(0);  // next target 400
  const float width = menu->GetObj("Progress2")->GetComponent<engine::RectTransform>()->Size().x;
  ASSERT_GT(width, 0.0f);
  struct Case { int dis; float fill; float x; };
  for (const Case& c : std::vector<Case>{{0, 0.0f, -width / 2}, {100, 0.25f, -width / 4}, {400, 1.0f, width / 2},
                                         {9000, 1.0f, width / 2}}) {
    SCOPED_TRACE(c.dis);
    menu->UpdataNowDis(c.dis);
    // The fill is distance over target and stops at 1. The marker's x is (fill - 0.5) * width,
    // because it is measured from the middle of the bar: 100 of 400 gives 0.25 and -width / 4. The
    // text is not limited and still reads 9000m.
    EXPECT_FLOAT_EQ(menu->GetObj("Progress2")->GetComponent<engine::Image>()->FillAmount(), c.fill);
    EXPECT_NEAR(menu->GetObj("CurrentS")->GetTransform().LocalPosition().x, c.x, 1e-3);
    EXPECT_EQ(Text("CurrentText"), std::to_string(c.dis) + "m");
  }
}

TEST_F(MenuFormTest, BadgesLightForAffordableCarsFinishedTasksAndFreeDiamonds) {
  // Car 10002 (30 diamonds) is next in the first group: it lights only with more diamonds than its price.
  for (auto [diamonds, lit] : std::vector<std::pair<int, bool>>{{30, false}, {31, true}}) {
    Settings().SetInt(S::GameDiamond, diamonds);
    menu->Flush();
    EXPECT_EQ(Active("CarG"), lit) << diamonds;
    EXPECT_EQ(Text("Zuanshinum"), std::to_string(diamonds));
  }
  // A finished task lights the task badge until its reward is claimed.
  Settings().SetInt(S::Task(1), 101);  // two speed pads
  Settings().SetInt(S::TaskFinishType(1), 2);
  // The same finished task is refreshed twice, and just this value differs: 0 leaves the reward to
  // be claimed, 1 marks it as taken.
  Settings().SetInt(S::FinishTask(1), 0);
  menu->Flush();
  EXPECT_TRUE(Active("ChallengeG"));
  Settings().SetInt(S::FinishTask(1), 1);
  menu->Flush();
  EXPECT_FALSE(Active("ChallengeG"));
  // The free diamonds come back after six hours.
  Settings().SetString(S::GetFreeDiamondTime, FormatDateTime(NowUnixSeconds() - 7 * 3600));
  menu->Flush();
  EXPECT_TRUE(Active("ClaimG"));
  Settings().SetString(S::GetFreeDiamondTime, FormatDateTime(NowUnixSeconds() - 3600));
  menu->Flush();
  EXPECT_FALSE(Active("ClaimG"));
}

TEST_F(MenuFormTest, StartPressOnlyWhenTheReadyScreenCanStartAndSteeringWhileRunning) {
  std::vector<float> dirs;
  // Steering leaves the form as an event, and the handler gathers the directions. Events reach it
  // when frames run, so each action below is followed by at least one.
  GameEntry::Event()->Subscribe(UserUpSpeedEventArgs::EventId, [&](engine::Component*, const framework::GameEventArgs& e) {
    dirs.push_back(static_cast<const UserUpSpeedEventArgs&>(e).Dir());
  });
  engine::PointerEventData at;
  // On the ready screen a drag or a release does nothing.
  at.canvasPosition = {360, 600};
  menu->OnRectButtonDrag(at);
  menu->OnRectButtonUp(at);
  s.Frames(2);
  EXPECT_TRUE(dirs.empty());

  // The same handler has two meanings: on the ready screen it starts the run, and during the run
  // it sets the point that drags are measured from.
  menu->OnRectButtonDown(at);
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureMain>(); }, 2.0));
  // During the run a press only records where the finger went down.
  menu->OnRectButtonDown(at);
  s.Frames(1);
  EXPECT_TRUE(s.InProcedure<ProcedureMain>());
  // The finger went down at x = 360 and 200 units give full steering: 460 gives 0.5 and 340 gives
  // -0.1. At 60 the result would be -1.5 and at 800 it would be 2.2, so both are limited to one.
  for (auto [x, dir] : std::vector<std::pair<float, float>>{{460, 0.5f}, {60, -1.0f}, {800, 1.0f}, {340, -0.1f}}) {
    dirs.clear();
    at.canvasPosition = {x, 600};
    menu->OnRectButtonDrag(at);
    s.Frames(1);
    // One drag must send exactly one event; a second would steer twice in the same frame.
    ASSERT_EQ(dirs.size(), 1u) << x;
    EXPECT_FLOAT_EQ(dirs[0], dir) << x;
  }
  dirs.clear();
  menu->OnRectButtonUp(at);
  s.Frames(1);
  ASSERT_EQ(dirs.size(), 1u);
  // Letting go sends a zero, without which the last direction would stay in force for whoever
  // listens.
  EXPECT_FLOAT_EQ(dirs[0], 0.0f);
}

// Does without the fixture, whose set-up waits until a start is possible and would skip the moment
// tested here.
TEST(MenuFormStart, APressBeforeTheNotificationsAreOverDoesNotStart) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  MenuForm* menu = nullptr;
  // Ends as soon as the form exists, without waiting for CanStart, to catch the short time in
  // between.
  ASSERT_TRUE(s.RunUntil([&] {
    menu = dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm));
    return menu != nullptr;
  }, 30.0));
  auto* ready = dynamic_cast<ProcedureReady*>(GameEntry::Procedure()->CurrentProcedure());
  ASSERT_NE(ready, nullptr);
  // The sequence starts on the frame after the form opened: a press now comes too early.
  ASSERT_FALSE(ready->CanStart());
  EXPECT_FALSE(menu->GetObj("StartTip")->ActiveSelf()) << "no launch hint before a start is possible";
  engine::PointerEventData at;
  menu->OnRectButtonDown(at);
  // Long enough for the opening sequence to end. A press that had been stored would start the run
  // during these frames and leave the ready screen.
  s.Frames(10);
  EXPECT_TRUE(s.InProcedure<ProcedureReady>()) << "the early press was not kept for later";
  EXPECT_TRUE(ready->CanStart());
  EXPECT_TRUE(menu->GetObj("StartTip")->ActiveSelf());
}

TEST_F(MenuFormTest, EveningBonusOncePerDayFromSevenPm) {
  engine::PinnedDateClock& clock = quellar_test::PinDateClock();
  // Sets the local time and opens the form anew, since the bonus is decided on opening. The old
  // form is closed, so the menu pointer must be fetched again before any widget is read.
  auto openAt = [&](int day, int hour, int minute) {
    clock.SetLocal({2026, 3, day, hour, minute, 0});
    GameEntry::UI()->CloseUIForm(menu);
    // The form is given the ready procedure as its user data, as it needs one to work with on this
    // screen.
    UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::MenuForm, std::any(Ready()));
    s.Frames(3);
    menu = Menu();
    return menu && Active("Huodong");
  };
  Settings().SetString(S::TrebleDate, "");
  // The calls build on each other and must keep their order: one minute before seven gives
  // nothing, seven o'clock grants the bonus and uses up the 10th, and the later openings that day
  // find it used.
  EXPECT_FALSE(openAt(10, 18, 59));
  EXPECT_TRUE(openAt(10, 19, 0));
  EXPECT_EQ(GameEntry::DataNode()->GetInt(S::Trebletimes), 3);
  EXPECT_EQ(Text("HuoDongCiShu"), "x3 left: 3");
  EXPECT_FALSE(openAt(10, 21, 30)) << "once a day";
  EXPECT_FALSE(openAt(10, 23, 59)) << "once a day";
  EXPECT_FALSE(openAt(11, 0, 0)) << "after midnight it waits for the evening";
  EXPECT_TRUE(openAt(11, 23, 59)) << "the next evening has its own bonus";
}

}  // namespace
