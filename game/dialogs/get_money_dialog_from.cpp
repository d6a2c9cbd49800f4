/*
 * Pays one reward per opening, either plain or multiplied after a video, and makes sure it is paid
 * only once. OnOpen copies the parameters, applies a running x3 bonus to the amount and marks it
 * unpaid. A button press then leads to Grant, directly or through the video callback and
 * DoubleGrant, while Closing tells the rest of the game and shuts the form. If the game goes away
 * first, PayBeforeExit pays the plain amount. m_Unpaid and m_VideoPending keep these paths from
 * paying twice, and doubleTimes carries over from one opening to the next.
 */
#include "game/dialogs/get_money_dialog_from.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "framework/datanode/data_node_component.h"
#include "framework/event/event_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/wallet.h"
#include "game/dialogs/control_look.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

namespace {
constexpr int kRewardSound = 20005;
// The guide step that points at the video button, given once: with the first run reward that offers a video.
constexpr int kGuideFormId = 106;
constexpr int kDoubleGuideStep = 4;
constexpr const char* kDoubleGuideGiven = "Guide_4";
}  // namespace

int GetMoneyDialogFrom::BonusSource() const {
  return getMoneyDialogParams.Mode == 1 ? BonusType::RunReward : BonusType::OffLineEarnings;
}

void GetMoneyDialogFrom::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  const auto* params = std::any_cast<GetMoneyDialogParams>(&userData);
  if (!params) {
    Log::Error("The reward dialog was opened without its reward; it closes.");
    Close(true);
    GameEntry::DataNode()->SetBool(Constant::Setting::CanShowCarUnlock, true);  // whoever waits on it goes on
    return;
  }
  // A copy, because the x3 bonus below changes Money for this opening.
  getMoneyDialogParams = *params;
  isTriple = false;
  m_VideoPending = false;
  // Set only once a valid reward is held, so an opening without parameters marks nothing to pay.
  // Grant and PayBeforeExit clear it.
  m_Unpaid = true;
  auto* sdk = GameEntry::SDK();
  auto* nodes = GameEntry::DataNode();

  if (getMoneyDialogParams.Mode == 1) {
    DialogSupport::PlayFormState(*this, "Well");
    // The title: a new record, or just the run's end.
    if (getMoneyDialogParams.NewRecord) {
      HideObject("RunTitle");
      ShowObject("RecordTitle");
    } else {
      ShowObject("RunTitle");
      HideObject("RecordTitle");
    }
    int trebletimes = nodes->GetInt(S::Trebletimes, 0);
    if (trebletimes <= 0) {
      HideObject("Firex3");
    } else {
      // Changes the stored amount itself, so the texts, both buttons and the exit payment all
      // include it. With Money 100 and 2 uses left, the dialog offers 300 and 1 use remains. The
      // use is spent on opening, whichever button follows.
      getMoneyDialogParams.Money *= 3;
      trebletimes -= 1;
      nodes->SetInt(S::Trebletimes, trebletimes);
      PlayAnimator("Firex3", "X3");
      if (MenuForm* menu = DialogSupport::MainForm()) {
        menu->UpdataText("HuoDongCiShu", {trebletimes});
        if (trebletimes <= 0) menu->ShowEveningBanner(false);
      }
    }
    // Tested before this opening is counted further down. Three openings with a video and no press
    // bring the count to 3, so the next run reward offers triple. Offline openings add to the
    // count but always offer double. The offer multiplies the amount after the x3 bonus: 100
    // becomes 300, and the video pays 900.
    if (doubleTimes > 2 && sdk->GetADStatus(ADType::RewardVideo)) {
      UpdataText("DoubleText", {getMoneyDialogParams.Money * 3, DialogSupport::ArgText("Triple")});
      isTriple = true;
    } else {
      UpdataText("DoubleText", {getMoneyDialogParams.Money * 2, DialogSupport::ArgText("Double")});
    }
  } else {
    UpdataText("DoubleText", {getMoneyDialogParams.Money * 2, DialogSupport::ArgText("Double")});
    DialogSupport::PlayFormState(*this, "Offline");
  }
  UpdataText("GetMoney", {getMoneyDialogParams.Money});
  UpdataText("CollectText", {getMoneyDialogParams.Money});

  bool video = sdk->GetADStatus(ADType::RewardVideo);
  ControlLook::Set(GetObj("Ads"), video, "Why.NoVideo");
  if (video) {
    ChangeSourceImage("Collect", "Other/gray");
    doubleTimes += 1;
  } else {
    ChangeSourceImage("Collect", "Other/BuyGreen");
  }
  // Drops an id left from an earlier opening, so CloseDoubleGuide can only close a step this one
  // put up.
  m_GuideSerialId.reset();
  if (video && getMoneyDialogParams.Mode == 1) OfferDoubleGuide();
}

void GetMoneyDialogFrom::OfferDoubleGuide() {
  auto* settings = GameEntry::Setting();
  auto* ui = GameEntry::UI();
  if (settings->GetInt(kDoubleGuideGiven, 0) != 0) return;
  // Another guide step still on screen keeps its place; this one waits for a later reward.
  if (UIExtension::HasUIForm(ui, kGuideFormId)) return;
  m_GuideSerialId = UIExtension::OpenUIForm(ui, kGuideFormId, std::any(kDoubleGuideStep));
  // Saved as soon as the step is opened, so it is not offered again even if the player ignores it.
  settings->SetInt(kDoubleGuideGiven, 1);
  settings->Save();
}

void GetMoneyDialogFrom::CloseDoubleGuide() {
  if (!m_GuideSerialId) return;
  const int serialId = *m_GuideSerialId;
  // Cleared before the close request, so a second call finds nothing to do.
  m_GuideSerialId.reset();
  auto* ui = GameEntry::UI();
  // A form that is still loading must be closed too, or the step would appear after its dialog has
  // moved on.
  if (ui->HasUIForm(serialId) || ui->IsLoadingUIForm(serialId)) ui->CloseUIForm(serialId);
}

void GetMoneyDialogFrom::OnClose(bool isShutdown, const std::any& userData) {
  // Closed with the game before anything was paid: the plain amount is paid then.
  if (isShutdown) PayBeforeExit();
  else CloseDoubleGuide();
  UGuiForm::OnClose(isShutdown, userData);
}

void GetMoneyDialogFrom::OnSuerButtonClick() {
  if (!canClick) return;
  // Shuts out both buttons, since each tests canClick first. Only a failed video opens them again.
  canClick = false;
  CloseDoubleGuide();  // the player answered on his own
  PlayUISound(kRewardSound);
  GameEntry::SDK()->OnEvent(AnalyticsEvent::RewardConfirm, std::string("1"));
  PlayParticleSystem("UIGold");
  WaitClose(1.0f, [this] { Closing(0.25f); });
  // Paid at the press, not after the one second wait, so a game that closes during the effect has
  // already paid.
  Grant(getMoneyDialogParams.Money);
}

void GetMoneyDialogFrom::OnDoubleButtonClick() {
  if (!canClick) return;
  canClick = false;
  CloseDoubleGuide();
  PlayUISound(kRewardSound);
  // The count restarts at the press, even if the video then fails. isTriple is left alone, so a
  // retry in this opening still pays what the button shows.
  doubleTimes = 0;
  GameEntry::SDK()->OnEvent(AnalyticsEvent::RewardConfirm, std::string("2"));
  m_VideoPending = true;
  const char* placement = getMoneyDialogParams.Mode == 1 ? ADPlacement::RunReward : ADPlacement::OffLineReward;
  GameEntry::SDK()->ShowAD(
      ADType::RewardVideo, placement, engine::Weak(this), [this] { DoubleGrant(); },
      [this] {
        // The reward is still unpaid here, so the player can try the video again or collect the
        // plain amount.
        m_VideoPending = false;
        canClick = true;
      });
}

void GetMoneyDialogFrom::DoubleGrant() {
  // The native side may report the same video twice, or after the dialog has closed.
  if (!m_VideoPending || !Available()) return;
  m_VideoPending = false;
  PlayParticleSystem("UIGold");
  WaitClose(1.0f, [this] { Closing(1.0f); });
  // For Money 300 this grants 600, or 900 when isTriple is set.
  Grant(VideoAmount(getMoneyDialogParams.Money, isTriple));
}

void GetMoneyDialogFrom::Grant(int amount) {
  // Cleared before the wallet changes, so the later OnClose or OnDestroy does not pay again.
  m_Unpaid = false;
  auto* settings = GameEntry::Setting();
  int total = Wallet(*settings).AddMoney(amount);
  if (MenuForm* menu = DialogSupport::MainForm()) menu->UpdataMoney(total, amount, true);
  GameEntry::SDK()->Bonus(amount, BonusSource());
}

void GetMoneyDialogFrom::OnDestroy() {
  // The form's object may go before the UI service closes its forms.
  PayBeforeExit();
  UGuiForm::OnDestroy();
}

// Both OnClose on shutdown and OnDestroy come here, in either order; the first call pays and the
// second returns at once. No menu or analytics call is made, only the saved money changes.
void GetMoneyDialogFrom::PayBeforeExit() {
  if (!m_Unpaid) return;
  m_Unpaid = false;
  m_VideoPending = false;  // a video that answers now finds nothing to pay
  auto* settings = GameEntry::Setting();
  if (!settings) {
    Log::Error("The reward of {0} can not be paid: the saved settings are gone.", getMoneyDialogParams.Money);
    return;
  }
  int amount = getMoneyDialogParams.Money;
  Wallet(*settings).AddMoney(amount);
  Log::Info("The game closed over the reward dialog: its {0} were paid.", amount);
}

void GetMoneyDialogFrom::Closing(float closeAfter) {
  auto e = std::make_shared<GameOverEventArgs>();
  GameEntry::Event()->Fire(this, e);
  GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
  DialogSupport::PlayFormState(*this, getMoneyDialogParams.Mode == 1 ? "WellOut" : "OfflineOut");
  StartRoutine(CloseAfter(closeAfter));
}

engine::Routine GetMoneyDialogFrom::CloseAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  UIExtension::CloseUIForm(GameEntry::UI(), this);
}

bool GetMoneyDialogFrom::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnSuerButtonClick") {
    OnSuerButtonClick();
    return true;
  }
  if (method == "OnDoubleButtonClick") {
    OnDoubleButtonClick();
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
