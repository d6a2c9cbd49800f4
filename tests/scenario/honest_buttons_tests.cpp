// Controls that can do nothing right now look it on the shipped dialogs, and a press on one says why
// on its label for a moment and changes nothing: the video button without a video, an unfinished
// task's Claim, the shop's Free during its countdown.
#include "tests/scenario/dialog_scenario.h"

#include <functional>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/dialogs/challenge_dialog_from.h"
#include "game/dialogs/control_look.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/dialogs/shop_dialog_from.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {

class HonestButtons : public DialogScenario {
 protected:
  struct Look {
    bool clickable;
    bool grey;
    float labelAlpha;
  };
  Look LookOf(const UGuiForm& form, const std::string& button, const std::string& label) {
    auto* image = form.GetObj(button)->GetComponent<engine::Image>();
    auto* text = Widget(form, label)->GetComponent<engine::Text>();
    return {Clickable(form, button), image && image->ActiveSprite() == ControlLook::kUnavailableSprite,
            text ? text->Color().a : -1.0f};
  }
  int Wallet() { return s.SettingInt(S::GameMoney) + s.SettingInt(S::GameDiamond); }
};

}  // namespace

TEST_F(HonestButtons, AControlThatCanDoNothingLooksItAndAPressSaysWhy) {
  struct Case {
    const char* what;
    std::function<UGuiForm*()> open;
    const char* button;
    const char* label;
    const char* reason;  // English text of the reason
  } cases[] = {
      {"video button, no video yet", [&] { return Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 250}); },
       "Ads", "DoubleText", "No video right now"},
      {"an unfinished task's Claim", [&] { return Open<ChallengeDialogFrom>(109); }, "ReceiveButton1", "Receive1",
       "Finish the task first"},
      {"the shop's Free while the gift counts down",
       [&]() -> UGuiForm* {
         auto* shop = Open<ShopDialogFrom>(108);
         if (shop) Press(*shop, "Claim");  // today's gift taken: the countdown runs
         return shop;
       },
       "Claim", "ClaimWaitText", "Not ready yet"},  // the label it shows while off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Nodes().SetBool(S::CanShowCarUnlock, false);
    UGuiForm* form = c.open();
    ASSERT_NE(form, nullptr);
    s.Frames(30);  // the opening animation is over
    Look look = LookOf(*form, c.button, c.label);
    EXPECT_FALSE(look.clickable);
    EXPECT_TRUE(look.grey);
    EXPECT_LT(look.labelAlpha, 0.7f);
    auto* label = Widget(*form, c.label)->GetComponent<engine::Text>();
    const std::string before = label->GetText();
    const int wallet = Wallet();

    ASSERT_TRUE(s.TapWidget(c.button));
    s.Frames(2);
    EXPECT_EQ(label->GetText(), c.reason);
    EXPECT_EQ(Wallet(), wallet) << "the press changed nothing";
    s.Advance(ControlLook::kReasonSeconds + 0.5);
    EXPECT_EQ(label->GetText(), before) << "the label comes back";
    form->Close(true);
    s.Frames(5);
  }
}

TEST_F(HonestButtons, UsableAgainTheControlGetsItsOwnLookBack) {
  auto* d = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 250});
  ASSERT_NE(d, nullptr);
  Look off = LookOf(*d, "Ads", "DoubleText");
  EXPECT_TRUE(off.grey);
  d->Close(true);
  s.Frames(5);
  VideosReady();
  d = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 250});  // the same instance, reused
  ASSERT_NE(d, nullptr);
  Look on = LookOf(*d, "Ads", "DoubleText");
  EXPECT_TRUE(on.clickable);
  EXPECT_FALSE(on.grey);
  EXPECT_FLOAT_EQ(on.labelAlpha, 1.0f);
  // A press now is the video's, not a refusal.
  ASSERT_TRUE(s.TapWidget("Ads"));
  s.Frames(2);
  EXPECT_EQ(s.Native().CallsTo("showAD").size(), 1u);
}
