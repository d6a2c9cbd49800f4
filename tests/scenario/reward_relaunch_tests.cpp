// No reward is lost when the game closes over the reward dialog: whatever the player had not taken
// yet is paid (the plain amount) before the game goes, once, and is there at the next launch.
#include "tests/scenario/dialog_scenario.h"

#include "game/dialogs/get_money_dialog_from.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/shell/procedures/procedure_main.h"
#include "tests/scenario/autoplay.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {

class RewardRelaunch : public DialogScenario {
 protected:
  /// Boots again on the same save and waits for the saved settings to be readable.
  void CloseAndRelaunch() {
    ASSERT_TRUE(s.Relaunch());
    ASSERT_TRUE(s.RunUntil([&] { return GameEntry::Setting() != nullptr && Ready() != nullptr; }, 30.0));
  }
};

}  // namespace

TEST_F(RewardRelaunch, WhatWasNotTakenIsPaidOnceAsTheGameCloses) {
  struct Case {
    const char* what;
    int mode;
    const char* press;  // nothing, "Collect" or "Ads"
    bool plainPaidOnce;
  } cases[] = {
      {"run reward left open", 1, nullptr, true},
      {"offline earnings left open", 2, nullptr, true},
      {"collected, closed before the dialog went", 1, "Collect", true},
      {"video asked for, never answered", 1, "Ads", true},
  };
  int amount = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideosReady();
    s.Native().SetVideoReply(ScriptedNativeService::Reply::Never);
    int before = s.SettingInt(S::GameMoney);
    auto* d = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{c.mode, amount});
    ASSERT_NE(d, nullptr);
    int plain = d->Params().Money;  // an evening opening triples it
    if (c.press) Press(*d, c.press);
    s.Frames(5);
    CloseAndRelaunch();
    EXPECT_EQ(s.SettingInt(S::GameMoney), before + plain);
    // The next launch pays nothing more.
    CloseAndRelaunch();
    EXPECT_EQ(s.SettingInt(S::GameMoney), before + plain);
    amount += 100;
  }
}

TEST_F(RewardRelaunch, ARunsRewardSurvivesClosingTheGameOverTheDialog) {
  int before = s.SettingInt(S::GameMoney);
  auto bot = InstallBot(s, 1, [](AutoplayBot::Options& o) {
    o.profile.readMin = o.profile.readMax = 1e9f;  // the player never presses anything on the reward dialog
  });
  GetMoneyDialogFrom* d = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (d = Find<GetMoneyDialogFrom>(101)) != nullptr; }, 120.0))
      << s.CurrentProcedureName();
  s.Frames(30);
  ASSERT_TRUE(s.InProcedure<ProcedureMain>());
  int reward = d->Params().Money;
  int duringRun = s.SettingInt(S::GameMoney);  // pickups are saved as they happen
  ASSERT_GT(reward, 0);
  ASSERT_GE(duringRun, before);
  CloseAndRelaunch();
  EXPECT_EQ(s.SettingInt(S::GameMoney), duringRun + reward);
}
