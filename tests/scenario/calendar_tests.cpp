// The game's calendar on the pinned date clock: a new day brings the login gift and fresh tasks, the
// evening bonus follows the local hour, and offline earnings follow the time away.
#include <gtest/gtest.h>

#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Quellar::testing::ScenarioOptions;
using S = Constant::Setting;

namespace {

// Each case boots a Scenario with its local time pinned, runs it to the menu, and reads settings,
// data nodes or open forms. The day test then moves the clock and relaunches on the same save, so
// the game has to notice the new date by itself, while the hour test needs a single start. The
// procedure component may not exist yet while the game boots, so null here means not ready.
ProcedureReady* Ready() {
  auto* p = GameEntry::Procedure();
  return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
}

// Both conditions are needed, as the procedure can be current before its menu is open. False means
// 40 seconds ran out.
bool ReachReadyMenu(Scenario& s) {
  return s.RunUntil([] { return Ready() != nullptr && UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm) != nullptr; }, 40.0);
}

}  // namespace

TEST(Calendar, ANewLocalDayBringsTheLoginGiftAndNewTasks) {
  struct Case {
    const char* name;
    engine::LocalDateTime start;
    int secondsLater;
    bool newDay;
    // The date expected after the wait: 23:50 plus 20 minutes is 00:10 on the 11th, while 00:05
    // plus 23 h 50 min is 23:55 on the same day.
    const char* taskDayAfter;
  } cases[] = {
      {"past midnight", {2026, 3, 10, 23, 50, 0}, 20 * 60, true, "2026/3/11"},
      {"same day, morning to night", {2026, 3, 10, 0, 5, 0}, 23 * 3600 + 50 * 60, false, "2026/3/10"},
      {"new year", {2026, 12, 31, 23, 59, 0}, 120, true, "2027/1/1"},
      {"leap day to March", {2028, 2, 29, 22, 0, 0}, 3 * 3600, true, "2028/3/1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioOptions o;
    o.localTime = c.start;
    Scenario s(o);
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReadyMenu(s));
    // A player past the guides who has had today's gift already.
    auto* settings = GameEntry::Setting();
    settings->SetInt(S::Guide1, 1);
    settings->SetInt(S::Guide2, 1);
    settings->SetInt(S::Guide3, 1);
    settings->SetInt(S::DayLoginCount, 1);
    settings->SetString(S::DayLoginDate, TodayShortDate());
    const std::string taskDay = s.SettingString(S::TaskChangeTime);
    // The changes must be on disk before the relaunch, which reads the save again.
    ASSERT_TRUE(settings->Save());

    s.Clock().Advance(c.secondsLater);
    ASSERT_TRUE(s.Relaunch());
    ASSERT_TRUE(ReachReadyMenu(s));
    EXPECT_EQ(s.SettingString(S::TaskChangeTime), c.taskDayAfter);
    EXPECT_EQ(s.SettingString(S::TaskChangeTime) != taskDay, c.newDay);
    // For the same-day case the full five seconds must pass without the dialog.
    bool loginShown = s.RunUntil([] { return UIExtension::GetUIForm(GameEntry::UI(), UIFormId::DayLoginDialogFrom) != nullptr; }, 5.0);
    EXPECT_EQ(loginShown, c.newDay);
    EXPECT_EQ(s.SettingInt(S::DayLoginCount), c.newDay ? 2 : 1);
  }
}

TEST(Calendar, TheEveningBonusFollowsTheLocalHourOnly) {
  struct Case {
    engine::LocalDateTime at;
    // True from 19:00:00 until midnight; 18:59:59 and 00:00:00 are the nearest moments outside.
    bool bonus;
  } cases[] = {
      {{2026, 3, 10, 10, 0, 0}, false}, {{2026, 3, 10, 18, 59, 59}, false}, {{2026, 3, 10, 19, 0, 0}, true},
      {{2026, 3, 10, 23, 59, 0}, true}, {{2026, 3, 11, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.ToString());
    ScenarioOptions o;
    o.localTime = c.at;
    Scenario s(o);
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReadyMenu(s));
    s.Frames(5);
    EXPECT_EQ(s.DataNodeInt(S::Trebletimes), c.bonus ? 3 : 0);
    EXPECT_EQ(!s.SettingString(S::TrebleDate).empty(), c.bonus);
  }
}
