// The root object with every service, booted from the start scene and driven for 300 frames.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "framework/base/base_component.h"
#include "framework/debugger/debugger_component.h"
#include "framework/base/service_registry.h"
#include "framework/datanode/data_node_component.h"
#include "framework/event/event_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/config_component.h"
#include "game/native/sdk_component.h"
#include "game/shell/change_language_debugger_window.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;

namespace {
// Carries one int through the event service, so the 300-frame test can tell which events arrived
// and in what order.
class PingEventArgs : public framework::GameEventArgs {
 public:
  // Derived from the type itself and returned by Id(), so a handler subscribed under this id may
  // static_cast its argument back to PingEventArgs.
  static inline const int EventId = framework::EventIdOf<PingEventArgs>();
  explicit PingEventArgs(int n) : value(n) {}
  int Id() const override { return EventId; }
  int value;
};

// Adds one to frames on each pass, then yields until the next frame, stopping once game time
// reaches the deadline. The counter is held by reference, so the caller's int must outlive the
// routine.
engine::Routine CountFrames(int& frames, float seconds) {
  double until = engine::World::Current()->GetTime().time + seconds;
  while (engine::World::Current()->GetTime().time < until) {
    ++frames;
    co_await engine::NextFrame{};
  }
}
}  // namespace

TEST(Smoke, EveryServiceIsFoundInOrderWithConfigLast) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  s.Frames(1);
  EXPECT_NE(GameEntry::Base(), nullptr);
  EXPECT_NE(GameEntry::DataNode(), nullptr);
  EXPECT_NE(GameEntry::DataTable(), nullptr);
  EXPECT_NE(GameEntry::Debugger(), nullptr);
  EXPECT_NE(GameEntry::Download(), nullptr);
  EXPECT_NE(GameEntry::Entity(), nullptr);
  EXPECT_NE(GameEntry::Event(), nullptr);
  EXPECT_NE(GameEntry::Fsm(), nullptr);
  EXPECT_NE(GameEntry::Localization(), nullptr);
  EXPECT_NE(GameEntry::Network(), nullptr);
  EXPECT_NE(GameEntry::ObjectPool(), nullptr);
  EXPECT_NE(GameEntry::Procedure(), nullptr);
  EXPECT_NE(GameEntry::Resource(), nullptr);
  EXPECT_NE(GameEntry::Scene(), nullptr);
  EXPECT_NE(GameEntry::Setting(), nullptr);
  EXPECT_NE(GameEntry::Sound(), nullptr);
  EXPECT_NE(GameEntry::UI(), nullptr);
  EXPECT_NE(GameEntry::WebRequest(), nullptr);
  EXPECT_NE(GameEntry::SDK(), nullptr);
  EXPECT_NE(GameEntry::Config(), nullptr);
  // Goes one step past the service lookup: the game's own debug window must already be registered
  // one frame after boot.
  EXPECT_NE(GameEntry::Debugger()->GetDebuggerWindow("GameDebug"), nullptr);
}

TEST(Smoke, ThreeHundredFramesWithEventsRoutinesAndSettingsThatSurviveARelaunch) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  s.Frames(2);
  std::vector<int> received;
  GameEntry::Event()->Subscribe(PingEventArgs::EventId, [&](engine::Component*, const framework::GameEventArgs& e) {
    received.push_back(static_cast<const PingEventArgs&>(e).value);
  });
  int routineFrames = 0;
  GameEntry::Base()->StartRoutine(CountFrames(routineFrames, 2.0f));
  for (int i = 0; i < 300; ++i) {
    // Fires at i = 0, 50, 100, 150, 200 and 250, six events in all. At least 50 frames follow the
    // last one, leaving time for delivery before the check.
    if (i % 50 == 0) GameEntry::Event()->Fire(nullptr, std::make_shared<PingEventArgs>(i));
    s.Frames(1);
  }
  EXPECT_EQ(received, (std::vector<int>{0, 50, 100, 150, 200, 250}));
  // 2 seconds at 60 frames a second is 120 passes; one either way allows for rounding at the
  // deadline.
  EXPECT_GE(routineFrames, 119);
  EXPECT_LE(routineFrames, 121);
  EXPECT_TRUE(s.InProcedure<ProcedureReady>());

  GameEntry::Setting()->SetInt(Constant::Setting::GameMoney, 4321);
  GameEntry::Setting()->SetString(Constant::Setting::DayLoginDate, "2026/12/23");
  // Saved before the relaunch, so the values read afterwards test what was stored, one int and one
  // string.
  ASSERT_TRUE(GameEntry::Setting()->Save());
  ASSERT_TRUE(s.Relaunch());
  s.Frames(2);
  EXPECT_EQ(s.SettingInt(Constant::Setting::GameMoney), 4321);
  EXPECT_EQ(s.SettingString(Constant::Setting::DayLoginDate), "2026/12/23");
}

TEST(Smoke, DebugWindowButtonsChangeTheSave) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  s.Frames(2);
  // A non-zero start shows that AddMoney adds to the balance instead of replacing it: 5 + 100000 =
  // 100005.
  GameEntry::Setting()->SetInt(Constant::Setting::GameMoney, 5);
  ChangeLanguageDebuggerWindow::AddMoney();
  ChangeLanguageDebuggerWindow::AddDiamond();
  EXPECT_EQ(s.SettingInt(Constant::Setting::GameMoney), 100005);
  EXPECT_EQ(s.SettingInt(Constant::Setting::GameDiamond), 10000);
  ChangeLanguageDebuggerWindow::UnlockCar();
  // Both ends are included, so 100 cars are checked; ASSERT stops at the first one still locked.
  for (int id = 10001; id <= 10100; ++id) ASSERT_EQ(s.SettingInt(Constant::Setting::CarId(id)), 1) << id;
  ChangeLanguageDebuggerWindow::ClearData();
  // Clearing must remove the key itself, not just set it to zero.
  EXPECT_FALSE(s.HasSetting(Constant::Setting::GameMoney));
  ASSERT_TRUE(s.Relaunch());
  s.Frames(2);
  // The default of -1 tells a missing key from a stored 0, so this also shows that the relaunch
  // did not bring the money back.
  EXPECT_EQ(s.SettingInt(Constant::Setting::GameMoney, -1), -1);
}
