// Leaving the app and coming back: the leaving stamp and the offline earnings.
#include <gtest/gtest.h>

#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/offline_earnings.h"
#include "game/shell/procedures/procedure_ready.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using S = Constant::Setting;

TEST(OfflineEarnings, FiveMinutesGrantNothingAndTwoHoursIsTheCap) {
  struct Case {
    double minutes;
    float perMinute;
    std::optional<int> amount;
  };
  const Case cases[] = {
      {4.0, 10.0f, std::nullopt},
      {5.0, 10.0f, std::nullopt},            // exactly five minutes
      {5.0 + 1.0 / 60.0, 10.0f, 50},         // five minutes and one second: 50.17 truncated
      {60.0, 2.5f, 150},
      {120.0, 10.0f, 1200},
      {600.0, 10.0f, 1200},                  // ten hours count as two
      {600.0, 1e9f, 2147483647},             // no wrap past the int range
  };
  for (const auto& c : cases) EXPECT_EQ(OfflineEarnings::Amount(c.minutes, c.perMinute), c.amount) << c.minutes;
}

TEST(OfflineEarnings, MinutesSinceReadsTheSavedStamp) {
  std::string tenMinutesAgo = FormatDateTime(NowUnixSeconds() - 600);
  auto m = OfflineEarnings::MinutesSince(tenMinutesAgo);
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(*m, 10.0);
  EXPECT_FALSE(OfflineEarnings::MinutesSince("yesterday"));
  EXPECT_FALSE(OfflineEarnings::MinutesSince("2026-13-40 99:00:00"));
}

namespace {
struct PauseFixture : ::testing::Test {
  Scenario s;
  void SetUp() override {
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 20.0));
    s.Frames(5);
  }
};
}  // namespace

TEST_F(PauseFixture, LeavingStampsTheTimeWithoutSavingAndASecondPauseOverwritesIt) {
  s.World().SetApplicationPaused(true);
  std::string first = s.SettingString(S::GameLastOutTime);
  EXPECT_FALSE(first.empty());
  s.Clock().Advance(90);
  s.World().SetApplicationPaused(true);
  std::string second = s.SettingString(S::GameLastOutTime);
  long long a = 0, b = 0;
  ASSERT_TRUE(ParseDateTime(first, a));
  ASSERT_TRUE(ParseDateTime(second, b));
  EXPECT_EQ(b - a, 90);
}

TEST_F(PauseFixture, ResumingWhenTheReadyScreenCanNotGrantRaisesNeedOffLineAndKeepsTheStamp) {
  // No main form is open yet, so the grant is left to the ready screen's next idle moment.
  s.World().SetApplicationPaused(true);
  std::string stamp = s.SettingString(S::GameLastOutTime);
  s.Clock().Advance(10 * 3600);
  s.World().SetApplicationPaused(false);
  EXPECT_TRUE(s.DataNodeBool(S::NeedOffLine));
  EXPECT_EQ(s.SettingString(S::GameLastOutTime), stamp);
}
