// The guide overlay and the setting form on the real game.
#include "tests/scenario/dialog_scenario.h"

#include <functional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/toggle.h"
#include "engine/vehicle/engine_audio.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/dialogs/guide_dialog_from.h"
#include "game/dialogs/setting_form.h"
#include "game/ui/menu_form.h"
#include "game/dialogs/dialog_support.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

TEST_F(DialogScenario, GuideStepsAndTheirActions) {
  // A first player gets guide 1 on the ready screen; it steps aside while a dialog covers the screen.
  GuideDialogFrom* guide = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (guide = Find<GuideDialogFrom>(106)) != nullptr; }, 3.0));
  EXPECT_EQ(guide->GuideIndex(), 1);
  auto* shop = Open<UGuiForm>(108);
  ASSERT_NE(shop, nullptr);
  EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 0.0f);
  shop->Close(true);
  ASSERT_TRUE(s.RunUntil([] { return DialogSupport::MainForm()->ReadyScreenSettled(); }, 3.0));
  s.Frames(1);
  EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 1.0f);
  UIExtension::CloseUIForm(GameEntry::UI(), guide);
  s.Frames(2);

  // Guide 3 presses the Force upgrade for the player.
  SetInt(S::GameMoney, 100000);
  guide = Open<GuideDialogFrom>(106, std::any(3));
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->GuideIndex(), 3);
  Press(*guide, "UpButton");
  EXPECT_EQ(s.SettingInt(S::ForceLevel), 1);
  EXPECT_LT(s.SettingInt(S::GameMoney), 100000);
  ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(106); }, 2.0));

  // The double-reward step presses the reward dialog's video button.
  VideosReady();
  auto* reward = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 50});
  ASSERT_NE(reward, nullptr);
  guide = Open<GuideDialogFrom>(106, std::any(4));
  ASSERT_NE(guide, nullptr);
  const int videos = s.Native().Count("showAD");
  Press(*guide, "AdButton");
  EXPECT_EQ(s.Native().Count("showAD"), videos + 1);
  EXPECT_EQ(s.Native().CallsTo("showAD").back().Text(), "showAD(4, \"v_5\")");
}

TEST_F(DialogScenario, GuidesWaitForTheReadyScreenToComeIn) {
  // A step that points at the ready screen shows once that screen stands still: not over buttons still
  // flying in, and not over the gap the garage leaves until the screen has come back.
  GuideDialogFrom* guide = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (guide = Find<GuideDialogFrom>(106)) != nullptr; }, 3.0));
  MenuForm* menu = DialogSupport::MainForm();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(s.RunUntil([&] { return menu->ReadyScreenSettled(); }, 3.0));
  s.Frames(1);
  EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 1.0f);
  UIExtension::CloseUIForm(GameEntry::UI(), guide);
  s.Frames(2);

  struct Case {
    const char* what;
    std::function<void()> cover, uncover;
  };
  const std::vector<Case> cases = {
      {"the main form plays its entrance again", [&] { menu->GetGameObject()->GetComponent<engine::Animator>()->Play("FormIn", 0, 0.0f); },
       [] {}},
      {"the garage covers the ready screen", [&] { ASSERT_NE(Open<UGuiForm>(103), nullptr); },
       [&] { UIExtension::CloseUIForm(GameEntry::UI(), UIExtension::GetUIForm(GameEntry::UI(), 103)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.cover();
    guide = Open<GuideDialogFrom>(106, std::any(3));
    ASSERT_NE(guide, nullptr);
    EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 0.0f) << "once open";
    s.Frames(5);
    EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 0.0f);
    EXPECT_FALSE(guide->GetCanvasGroup()->BlocksRaycasts());
    c.uncover();
    bool seenBeforeSettled = false;
    ASSERT_TRUE(s.RunUntil([&] {
      if (!menu->ReadyScreenSettled() && guide->GetCanvasGroup()->Alpha() > 0.0f) seenBeforeSettled = true;
      return menu->ReadyScreenSettled();
    }, 3.0));
    s.Frames(1);
    EXPECT_FALSE(seenBeforeSettled);
    EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 1.0f);
    EXPECT_TRUE(guide->GetCanvasGroup()->BlocksRaycasts());
    UIExtension::CloseUIForm(GameEntry::UI(), guide);
    s.Frames(2);
  }
}

TEST_F(DialogScenario, TheFirstRunRewardWithAVideoBringsTheDoubleRewardStep) {
  // The first-run guide of a fresh save is done with.
  GuideDialogFrom* first = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (first = Find<GuideDialogFrom>(106)) != nullptr; }, 3.0));
  UIExtension::CloseUIForm(GameEntry::UI(), first);
  s.Frames(3);
  auto guideUp = [&] { return Find<GuideDialogFrom>(106); };

  // Without a video, and for offline earnings, there is nothing to point at.
  VideosReady(false);
  auto* reward = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 50});
  ASSERT_NE(reward, nullptr);
  s.Frames(5);
  EXPECT_EQ(guideUp(), nullptr);
  reward->Close(true);
  VideosReady();
  reward = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{2, 50});
  ASSERT_NE(reward, nullptr);
  s.Frames(5);
  EXPECT_EQ(guideUp(), nullptr);
  reward->Close(true);
  s.Frames(3);

  // The first run reward with a video: the step comes up over the dialog, and a tap on its button
  // presses the dialog's video button.
  reward = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 50});
  ASSERT_NE(reward, nullptr);
  GuideDialogFrom* guide = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (guide = guideUp()) != nullptr; }, 3.0));
  EXPECT_EQ(guide->GuideIndex(), 4);
  s.Advance(0.5);
  const int videos = s.Native().Count("showAD");
  ASSERT_TRUE(s.TapWidget("AdButton"));
  s.Frames(3);
  EXPECT_EQ(s.Native().Count("showAD"), videos + 1);
  EXPECT_EQ(s.Native().CallsTo("showAD").back().Text(), "showAD(4, \"v_5\")");
  EXPECT_TRUE(s.RunUntil([&] { return guideUp() == nullptr; }, 2.0));
  if (IsOpen(101)) Find<GetMoneyDialogFrom>(101)->Close(true);
  s.Frames(3);

  // Given once: the next reward comes without it.
  reward = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 50});
  ASSERT_NE(reward, nullptr);
  s.Frames(5);
  EXPECT_EQ(guideUp(), nullptr);
  reward->Close(true);
  s.Frames(3);

  // The step only points: the collect button still takes a tap, and the step goes with it.
  SetInt("Guide_4", 0);
  const int money = s.SettingInt(S::GameMoney);
  reward = Open<GetMoneyDialogFrom>(101, GetMoneyDialogParams{1, 50});
  ASSERT_NE(reward, nullptr);
  ASSERT_TRUE(s.RunUntil([&] { return guideUp() != nullptr; }, 3.0));
  s.Advance(0.5);
  const int amount = reward->Params().Money;  // 50, or three times that on an evening bonus
  ASSERT_TRUE(s.TapWidget("Collect"));
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameMoney), money + amount);
  EXPECT_TRUE(s.RunUntil([&] { return guideUp() == nullptr; }, 2.0));
}

TEST_F(DialogScenario, EscAnswersTheDialogOnTopOfAGuideThatSteppedAside) {
  GuideDialogFrom* guide = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (guide = Find<GuideDialogFrom>(106)) != nullptr; }, 3.0));
  ASSERT_EQ(guide->GuideIndex(), 1);
  // Alone on the ready screen the first-run guide has nothing to close: Esc leaves it.
  engine::Input::InjectKeyPress(engine::KeyCode::Escape);
  s.Advance(1.0);
  EXPECT_TRUE(IsOpen(106));
  // The shop opened over it: the shop is what the player sees, and Esc closes it.
  for (int form : {108, 109, 107}) {
    ASSERT_NE(Open<UGuiForm>(form), nullptr) << form;
    engine::Input::InjectKeyPress(engine::KeyCode::Escape);
    EXPECT_TRUE(s.RunUntil([&] { return !IsOpen(form); }, 2.0)) << form << " stays open under Esc";
    s.Frames(3);
    EXPECT_TRUE(IsOpen(106)) << "the guide waits behind " << form;
    EXPECT_FLOAT_EQ(guide->GetCanvasGroup()->Alpha(), 1.0f) << form;
  }
}

TEST_F(DialogScenario, SettingMutesEverySoundAndPaysTheFirstShare) {
  auto* f = Open<SettingForm>(107);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(Shown(*f, "SoundOn"));
  auto& toggle = *f->GetObj("SoundToggle")->GetComponent<engine::Toggle>();
  EXPECT_FALSE(toggle.IsOn());
  auto engines = [&] { return s.World().FindObjectsOfType<engine::EngineAudio>(true); };
  ASSERT_FALSE(engines().empty()) << "the ready screen's car has its engine sound";

  toggle.SetIsOn(true);
  for (const char* g : {"Music", "Sound", "UISound"}) EXPECT_TRUE(s.SettingBool(S::Muted(g))) << g;
  EXPECT_TRUE(Shown(*f, "SoundOn"));
  for (auto* e : engines()) EXPECT_FALSE(e->Enabled());
  f->Close(true);
  s.Frames(2);
  f = Open<SettingForm>(107);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(Shown(*f, "SoundOn"));
  EXPECT_TRUE(f->GetObj("SoundToggle")->GetComponent<engine::Toggle>()->IsOn());
  f->GetObj("SoundToggle")->GetComponent<engine::Toggle>()->SetIsOn(false);
  for (const char* g : {"Music", "Sound", "UISound"}) EXPECT_FALSE(s.SettingBool(S::Muted(g), true)) << g;
  EXPECT_FALSE(Shown(*f, "SoundOn"));
  for (auto* e : engines()) EXPECT_TRUE(e->Enabled());

  // Sharing: a share that never completes pays nothing; the first completed one pays 100 once.
  SetInt(S::GameDiamond, 3);
  s.Native().SetShareReply(ScriptedNativeService::Reply::Never);
  Press(*f, "ShareButton");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 3);
  EXPECT_FALSE(s.SettingBool(S::ShareFirst));
  s.Native().SetShareReply(ScriptedNativeService::Reply::Succeed, "ok");
  Press(*f, "ShareButton");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 103);
  EXPECT_TRUE(s.SettingBool(S::ShareFirst));
  EXPECT_TRUE(Shown(*f, "Share"));
  EXPECT_EQ(Events(AnalyticsEvent::DiamondGain, "100"), 1);
  EXPECT_EQ(Events(AnalyticsEvent::ShareSuccess, "1"), 1);
  EXPECT_EQ(Events(AnalyticsEvent::ShareSuccess, "ok"), 1);
  Press(*f, "ShareButton");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 103);
  EXPECT_EQ(Events(AnalyticsEvent::ShareSuccess, "1"), 2) << "every completed share is reported";
}
