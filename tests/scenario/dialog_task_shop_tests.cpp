// The daily tasks and the shop's free diamonds on the real game.
#include "tests/scenario/dialog_scenario.h"

#include "game/dialogs/challenge_dialog_from.h"
#include "game/dialogs/shop_dialog_from.h"
#include "game/shell/date_time.h"
#include "game/shell/procedures/procedure_ready.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {

class Tasks : public DialogScenario {
 protected:
  // The base class brings the game to the ready screen first; the values are written afterwards
  // because start-up may draw the day's tasks and would replace them.
  void SetUp() override {
    DialogScenario::SetUp();
    // Slots 1 and 3 count the same kind (speed pads taken).
    SetInt(S::Task(1), 101);  // kind 1, 2 pads: 5 diamonds, 300 money
    SetInt(S::Task(2), 107);  // kind 2, 2 cars in one run
    SetInt(S::Task(3), 206);  // kind 1, 7 pads: 15 diamonds, 1200 money
    // Progress is stored per kind, not per slot: the 9 of kind 1 serves slots 1 and 3, which show
    // it capped at their targets as 2/2 and 7/7, while the 1 of kind 2 leaves slot 2 at 1/2.
    SetInt(S::TaskFinishType(1), 9);
    SetInt(S::TaskFinishType(2), 1);
    for (int i = 1; i <= 5; ++i) SetInt(S::FinishTask(i), 0);
    SetInt(S::GameDiamond, 1);
    SetInt(S::GameMoney, 2);
  }
  struct Slot {
    std::string progress, receive;
    bool clickable;
    float fill;
  };
  // The fill image's name carries the slot number twice, so slot 1 reads TaskJinDuTiao11. A
  // missing Image gives -1, which equals no expected fill.
  Slot SlotOf(ChallengeDialogFrom& d, int i) {
    auto* fill = d.GetObj("TaskJinDuTiao" + std::to_string(i) + std::to_string(i))->GetComponent<engine::Image>();
    return {TextOf(d, "JinDuTiao" + std::to_string(i) + "Text"), TextOf(d, "Receive" + std::to_string(i)),
            Clickable(d, "ReceiveButton" + std::to_string(i)), fill ? fill->FillAmount() : -1.0f};
  }
};

}  // namespace

TEST_F(Tasks, ProgressClaimsAndTheNextDay) {
  auto* d = Open<ChallengeDialogFrom>(109);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TextOf(*d, "Task1Text"), "Hit 2 speed pads");
  EXPECT_EQ(TextOf(*d, "Diamond3Text"), "+15");
  EXPECT_EQ(TextOf(*d, "Gold3Text"), "+1200");
  EXPECT_EQ(Events(AnalyticsEvent::TaskOpen), 1);
  struct Expect {
    const char* progress;
    bool clickable;
    float fill;
  } before[] = {{"2/2", true, 1.0f}, {"1/2", false, 0.5f}, {"7/7", true, 1.0f}};
  for (int i = 1; i <= 3; ++i) {
    Slot v = SlotOf(*d, i);
    EXPECT_EQ(v.progress, before[i - 1].progress) << i;
    EXPECT_EQ(v.clickable, before[i - 1].clickable) << i;
    EXPECT_FLOAT_EQ(v.fill, before[i - 1].fill) << i;
    EXPECT_EQ(v.receive, "Claim") << i;
  }

  // Slot 1 holds task 101, so the wallet goes from 1 to 1 + 5 = 6 diamonds and from 2 to 2 + 300 =
  // 302 money.
  Press(*d, "ReceiveButton1");
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 6);
  EXPECT_EQ(s.SettingInt(S::GameMoney), 302);
  EXPECT_EQ(s.SettingInt(S::FinishTask(1)), 1);
  EXPECT_EQ(s.SettingInt(S::FinishTask(3)), 0) << "the other slot of the same kind is untouched";
  EXPECT_EQ(Events(AnalyticsEvent::TaskReward, "101"), 1);
  EXPECT_EQ(SlotOf(*d, 1).receive, "Claimed");
  EXPECT_FALSE(SlotOf(*d, 1).clickable);
  EXPECT_TRUE(SlotOf(*d, 3).clickable);
  // A press that still arrives pays nothing more.
  d->OnReceiveButtonClick(1);
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 6);

  d->Close(true);
  s.Frames(2);
  d = Open<ChallengeDialogFrom>(109);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SlotOf(*d, 1).progress, "2/2");
  EXPECT_EQ(SlotOf(*d, 1).receive, "Claimed") << "claimed stays claimed for the day";
  EXPECT_FALSE(SlotOf(*d, 1).clickable);
  d->Close(true);
  s.Frames(2);

  // The next day's draw starts every slot afresh.
  ProcedureReady::DrawDailyTasks();
  d = Open<ChallengeDialogFrom>(109);
  ASSERT_NE(d, nullptr);
  for (int i = 1; i <= 3; ++i) {
    Slot v = SlotOf(*d, i);
    // Only the zero is compared, since the target after the slash depends on the task drawn.
    EXPECT_EQ(v.progress.substr(0, 2), "0/") << i;
    EXPECT_EQ(v.receive, "Claim") << i;
    EXPECT_FALSE(v.clickable) << i;
  }
}

TEST_F(DialogScenario, ShopGiftEverySixHours) {
  SetInt(S::GameDiamond, 5);
  // Cleared so that the true value read after the shop has closed shows that this visit set it.
  Nodes().SetBool(S::CanShowCarUnlock, false);
  auto* d = Open<ShopDialogFrom>(108);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(Shown(*d, "ClaimG"));
  EXPECT_FALSE(Shown(*d, "GiftTime"));
  EXPECT_FALSE(Shown(*d, "FreeGiftText"));
  EXPECT_TRUE(Clickable(*d, "Claim"));
  EXPECT_TRUE(Shown(*d, "ClaimText"));
  EXPECT_EQ(TextOf(*d, "ClaimText"), "Free");
  EXPECT_FALSE(Shown(*d, "ClaimWaitText"));
  EXPECT_EQ(Events(AnalyticsEvent::ShopOpen), 1);

  const long long before = NowUnixSeconds();
  Press(*d, "Claim");
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 35);
  long long claimed = 0;
  ASSERT_TRUE(ParseDateTime(s.SettingString(S::GetFreeDiamondTime), claimed));
  // The clock may pass a second between the reading above and the press, so a difference of one is
  // accepted.
  EXPECT_LE(std::llabs(claimed - before), 1);
  EXPECT_TRUE(Shown(*d, "GiftTime"));
  EXPECT_FALSE(Clickable(*d, "Claim"));
  // The button that is off no longer offers the gift.
  EXPECT_FALSE(Shown(*d, "ClaimText"));
  EXPECT_TRUE(Shown(*d, "ClaimWaitText"));
  EXPECT_EQ(TextOf(*d, "ClaimWaitText"), "Come back later");
  EXPECT_FALSE(Shown(*d, "ClaimG"));
  EXPECT_EQ(Events(AnalyticsEvent::ShopFreeDiamond), 1);
  // Calling the handler directly gets past the disabled button, so the handler's own refusal is
  // tested too.
  d->OnFreeButtonClick();  // not ready: nothing
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 35);
  d->Close(true);
  s.Frames(2);
  EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock));

  // Saved claim times against the clock: (seconds ago, ready, countdown one second either way).
  struct Case {
    // The wait is 6 h = 21600 s, and the label is expected one second under what remains: a claim
    // 5 h 30 min ago leaves 1800 s, shown as 00:29:59, and one an hour in the future leaves 25200
    // s, shown as 06:59:59. The second text allows for the clock ticking between saving and
    // reading. With one second left both texts are 00:00:00.
    long long ago;
    bool ready;
    const char* text;
    const char* textLater;
  } cases[] = {
      {1, false, "05:59:58", "05:59:57"},
      {5 * 3600 + 30 * 60, false, "00:29:59", "00:29:58"},
      {6 * 3600 - 1, false, "00:00:00", "00:00:00"},
      {6 * 3600 + 2, true, "", ""},
      {-3600, false, "06:59:59", "06:59:58"},  // the clock was turned back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ago);
    // The time is written while the shop is closed, so the state checked below comes from opening
    // it and not from a press.
    Settings().SetString(S::GetFreeDiamondTime, FormatDateTime(NowUnixSeconds() - c.ago));
    d = Open<ShopDialogFrom>(108);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Shown(*d, "ClaimG"), c.ready);
    EXPECT_EQ(Clickable(*d, "Claim"), c.ready);
    EXPECT_EQ(Shown(*d, "ClaimText"), c.ready);
    EXPECT_EQ(Shown(*d, "ClaimWaitText"), !c.ready);
    EXPECT_EQ(Shown(*d, "GiftTime"), !c.ready);
    // A countdown on a reopened shop keeps its caption.
    EXPECT_EQ(Shown(*d, "FreeGiftText"), !c.ready);
    if (!c.ready) {
      EXPECT_EQ(TextOf(*d, "FreeGiftText"), "Next free gift in");
      std::string t = TextOf(*d, "GiftTime");
      EXPECT_TRUE(t == c.text || t == c.textLater) << t;
    }
    d->Close(true);
    s.Frames(2);
  }
}

TEST_F(Tasks, DescriptionsAreShownInThePlayersLanguage) {
  struct Case {
    const char* language;
    const char* task1;  // 101
    const char* task3;  // 206
  } cases[] = {
      {"Korean", "가속 패드 2번 밟기", "가속 패드 7번 밟기"},
      {"ChineseSimplified", "使用加速带2次", "使用加速带7次"},
      {"ChineseTraditional", "使用加速帶2次", "使用加速帶7次"},
      {"English", "Hit 2 speed pads", "Hit 7 speed pads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Settings().SetString(S::Language, c.language);
    // Relaunch destroys the game and boots a new one on the same save folder, so the language has
    // to be on disk by then.
    Settings().Save();
    ASSERT_TRUE(s.Relaunch());
    // Relaunch only boots, and the wait in SetUp was for the earlier game, so the ready screen has
    // to be reached again before a dialog is opened.
    ASSERT_TRUE(s.RunUntil([&] { return Ready() && Ready()->CanStart(); }, 40.0));
    // Set after the start-up, which may draw the day's tasks afresh.
    SetInt(S::Task(1), 101);
    SetInt(S::Task(3), 206);
    auto* d = Open<ChallengeDialogFrom>(109);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(TextOf(*d, "Task1Text"), c.task1);
    EXPECT_EQ(TextOf(*d, "Task3Text"), c.task3);
    d->Close(true);
    s.Frames(2);
  }
  // The log belongs to the scenario and is kept across Relaunch, so one check after the loop
  // covers all four languages.
  EXPECT_FALSE(s.LogContains("has no text 'Challenge."));
}
