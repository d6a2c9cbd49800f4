// Leaving the app and coming back: the leaving stamp and the offline earnings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/offline_earnings.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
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
      {-60.0, 10.0f, std::nullopt},          // the clock set back an hour
      {-1e12, 10.0f, std::nullopt},
      {60.0, -10.0f, std::nullopt},          // a rate below zero takes nothing away
      {60.0, -1e-3f, std::nullopt},
      {60.0, 0.0f, std::nullopt},
      {60.0, std::nanf(""), std::nullopt},   // a rate that is not a number grants nothing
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

namespace {
// Away on the pinned clock and back on an idle ready screen; what the wallet shows afterwards.
struct AwayCase {
  const char* what;
  const char* offLineCalculator;  // nullptr: the shipped formula
  int64_t awaySeconds;            // negative: the clock was set back while away
  bool grants;
};

bool RewardDialogOpen() {
  UGuiForm* f = UIExtension::GetUIForm(GameEntry::UI(), static_cast<int>(UIFormId::GetMoneyDialogFrom));
  return f && f->GetGameObject()->ActiveInHierarchy();
}
}  // namespace

TEST(OfflineEarningsScenario, TimeAwayNeverTakesMoney) {
  const AwayCase cases[] = {
      {"an hour away", nullptr, 3600, true},
      {"the clock set back an hour", nullptr, -3600, false},
      {"the clock set back a day", nullptr, -86400, false},
      {"a rate below zero", "-5-0.5*[OffLineLevel]", 3600, false},
  };
  for (const AwayCase& c : cases) {
    SCOPED_TRACE(c.what);
    Quellar::testing::ContentCopy content;
    if (c.offLineCalculator) {
      const std::filesystem::path file = content.Path() / "Assets/GameMain/Configs/Config.json";
      nlohmann::json config = nlohmann::json::parse(std::ifstream(file));
      config["offLineCalculator"] = c.offLineCalculator;
      std::ofstream(file) << config.dump(1);
    }
    Quellar::testing::ScenarioOptions o;
    o.contentDir = content.Dir();
    o.prepareSaveDir = [](const std::string& dir) {
      framework::SettingComponent saved;
      saved.SetFilePath(dir + "/settings.json");
      saved.SetInt(S::GameMoney, 5000);
      saved.Save();
    };
    Scenario s(o);
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(s.RunUntil(
        [&] {
          auto* procedures = GameEntry::Procedure();
          auto* ready = procedures ? procedures->GetProcedure<ProcedureReady>() : nullptr;
          return s.InProcedure<ProcedureReady>() && ready && ready->CanStart();
        },
        30.0));
    s.Frames(30);
    ASSERT_FALSE(RewardDialogOpen());
    const int before = s.SettingInt(S::GameMoney);
    s.World().SetApplicationPaused(true);
    s.Clock().Advance(c.awaySeconds);
    s.World().SetApplicationPaused(false);
    s.Frames(10);
    EXPECT_EQ(RewardDialogOpen(), c.grants);
    if (c.grants) {
      ASSERT_TRUE(s.TapWidget("Collect"));
    }
    s.Frames(120);
    if (c.grants) {
      EXPECT_GT(s.SettingInt(S::GameMoney), before);
    } else {
      EXPECT_EQ(s.SettingInt(S::GameMoney), before);
    }
    EXPECT_GE(s.SettingInt(S::GameMoney), before);
  }
}

// Sent to the background, the phone may stop the game without another frame: the leaving stamp is on
// disk when the save hook returns (the window's lifecycle watch calls the pause hook, then this).
TEST_F(PauseFixture, BackgroundSaveHasTheLeavingStampOnDiskAtOnce) {
  s.World().SetApplicationPaused(true);
  const std::string stamp = s.SettingString(S::GameLastOutTime);
  ASSERT_FALSE(stamp.empty());
  s.World().SaveApplicationState();
  framework::SettingComponent disk;
  disk.SetFilePath(s.SaveDir() + "/" + framework::SettingComponent::kDefaultFileName);
  ASSERT_TRUE(disk.Load());
  EXPECT_EQ(disk.GetString(S::GameLastOutTime), stamp);

  // The system ending the game: saved the same way, and the loop is asked to stop.
  s.Clock().Advance(90);
  s.World().SetApplicationPaused(true);
  s.World().ApplicationQuit();
  EXPECT_TRUE(s.World().QuitRequested());
  ASSERT_TRUE(disk.Load());
  EXPECT_EQ(disk.GetString(S::GameLastOutTime), s.SettingString(S::GameLastOutTime));
  EXPECT_NE(disk.GetString(S::GameLastOutTime), stamp);
}
