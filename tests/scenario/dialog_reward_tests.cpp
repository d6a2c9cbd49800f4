// The reward dialog on the real game: the plain collect, the video that doubles or triples, the
// evening triple ("Trebletimes"), the fourth opening that offers x3, a failed video, and the end of it
// all (GameOverEventArgs, the ready screen may go on, the dialog closes).
#include "tests/scenario/dialog_scenario.h"

#include "framework/event/event_component.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/run/game_events.h"
#include "game/ui/menu_form.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {

class RewardDialog : public DialogScenario {
 protected:
  void SetUp() override {
    DialogScenario::SetUp();
    GetMoneyDialogFrom::doubleTimes = 0;
    GameEntry::Event()->Subscribe(GameOverEventArgs::EventId,
                                  [this](engine::Component*, const framework::GameEventArgs&) { ++gameOvers; });
  }
  GetMoneyDialogFrom* OpenReward(int mode, int money) {
    return Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{mode, money});
  }
  /// Collects and waits until the dialog has gone.
  void CollectAndClose(GetMoneyDialogFrom& d) {
    Press(d, "Collect");
    ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(101); }, 3.0));
  }
  int Bonuses(const std::string& text) {
    int n = 0;
    for (const auto& c : s.Native().CallsTo("bonus")) n += c.Text() == text;
    return n;
  }
  int gameOvers = 0;
};

}  // namespace

TEST_F(RewardDialog, CollectPaysOnceThenEndsTheRunAndCloses) {
  SetInt(S::GameMoney, 40);
  Nodes().SetBool(S::CanShowCarUnlock, false);
  auto* d = OpenReward(1, 250);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(TextOf(*d, "GetMoney"), "+250");
  EXPECT_FALSE(Shown(*d, "Firex3"));
  EXPECT_FALSE(Clickable(*d, "Ads")) << "no video during the first runs after install";

  Press(*d, "Collect");
  Press(*d, "Collect");  // a second press of the same opening is ignored
  EXPECT_EQ(s.SettingInt(S::GameMoney), 290);
  EXPECT_EQ(Events(AnalyticsEvent::RewardConfirm, "1"), 1);
  EXPECT_EQ(Bonuses("bonus(250, 6)"), 1);
  // One second later the run may end and the ready screen go on; the dialog closes 0.25 s after.
  s.Advance(0.9);
  EXPECT_EQ(gameOvers, 0);
  EXPECT_TRUE(IsOpen(101));
  s.Advance(0.2);
  EXPECT_EQ(gameOvers, 1);
  EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock));
  ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(101); }, 1.0));
  EXPECT_EQ(s.SettingInt(S::GameMoney), 290);
}

TEST_F(RewardDialog, VideoDoublesAndTheFourthOpeningTriples) {
  VideosReady();
  SetInt(S::GameMoney, 0);
  // Three openings with a video available, each collected: the counter reaches 3.
  for (int i = 0; i < 3; ++i) {
    auto* d = OpenReward(1, 10);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsTriple()) << i;
    EXPECT_TRUE(Clickable(*d, "Ads")) << i;
    EXPECT_NE(TextOf(*d, "DoubleText").find("Double"), std::string::npos) << TextOf(*d, "DoubleText");
    CollectAndClose(*d);
  }
  EXPECT_EQ(GetMoneyDialogFrom::doubleTimes, 3);
  EXPECT_EQ(s.SettingInt(S::GameMoney), 30);

  auto* d = OpenReward(1, 100);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsTriple());
  EXPECT_EQ(TextOf(*d, "DoubleText"), "Triple 300");
  Press(*d, "Ads");
  EXPECT_EQ(GetMoneyDialogFrom::doubleTimes, 0) << "pressing the video button resets the count";
  EXPECT_EQ(Events(AnalyticsEvent::RewardConfirm, "2"), 1);
  s.Frames(3);  // the video's answer
  EXPECT_EQ(s.SettingInt(S::GameMoney), 330);
  EXPECT_EQ(Bonuses("bonus(300, 6)"), 1);
  // The native side repeats its answer: the reward is paid once.
  s.Native().Send("onVideoAdReward", "1#0#v_5");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameMoney), 330);
  ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(101); }, 3.0));
  EXPECT_EQ(gameOvers, 4);

  // The next one doubles again.
  d = OpenReward(1, 100);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->IsTriple());
  Press(*d, "Ads");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameMoney), 530);
}

TEST_F(RewardDialog, EveningTripleAndAFailedVideo) {
  VideosReady();
  SetInt(S::GameMoney, 0);
  Nodes().SetInt(S::Trebletimes, 1);
  auto* d = OpenReward(1, 100);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Params().Money, 300);
  EXPECT_EQ(Nodes().GetInt(S::Trebletimes), 0);
  EXPECT_TRUE(Shown(*d, "Firex3"));
  if (auto* menu = Find<MenuForm>(100)) {
    EXPECT_FALSE(menu->GetObj("Huodong")->ActiveSelf());
    EXPECT_FALSE(menu->GetObj("HuodongParticle")->ActiveSelf());
  }
  // A video that fails pays nothing and both buttons work again.
  s.Native().SetVideoReply(ScriptedNativeService::Reply::Fail);
  Press(*d, "Ads");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameMoney), 0);
  EXPECT_TRUE(d->canClick);
  s.Native().SetVideoReply(ScriptedNativeService::Reply::Succeed);
  Press(*d, "Ads");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameMoney), 600) << "the video doubles the tripled amount";
  EXPECT_EQ(Bonuses("bonus(600, 6)"), 1);
}

TEST_F(RewardDialog, OfflineEarningsNeverTripleButCount) {
  VideosReady();
  GetMoneyDialogFrom::doubleTimes = 5;
  SetInt(S::GameMoney, 7);
  auto* d = OpenReward(2, 40);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->IsTriple());
  EXPECT_EQ(TextOf(*d, "DoubleText"), "Double 80");
  EXPECT_EQ(GetMoneyDialogFrom::doubleTimes, 6);
  Press(*d, "Ads");
  s.Frames(3);
  EXPECT_EQ(s.Native().Count("showAD"), 1);
  EXPECT_EQ(s.Native().CallsTo("showAD").back().Text(), "showAD(4, \"v_7\")");
  EXPECT_EQ(s.SettingInt(S::GameMoney), 87);
  EXPECT_EQ(Bonuses("bonus(80, 2)"), 1);
}
