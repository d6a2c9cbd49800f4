#include "game/dialogs/shop_dialog_from.h"

#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/wallet.h"
#include "game/dialogs/control_look.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

std::optional<long long> ShopDialogFrom::Elapsed(const std::string& savedTime, long long nowUnixSeconds) {
  if (savedTime.empty()) return std::nullopt;
  long long claimed = 0;
  if (!ParseDateTime(savedTime, claimed)) {
    // A damaged time must not lock the gift for good.
    Log::Warning("The saved time of the last free gift '{0}' is not a date; the gift is ready.", savedTime);
    return std::nullopt;
  }
  return nowUnixSeconds - claimed;
}

std::string ShopDialogFrom::CountdownText(long long elapsedSeconds) {
  // 5 - hours, 59 - minutes, 59 - seconds of the elapsed time, written as one count of seconds left.
  long long left = WaitSeconds - 1 - elapsedSeconds;
  if (left < 0) left = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
  return text;
}

void ShopDialogFrom::SetClaimable(bool clickable) {
  // A button that is off must not offer the gift: it reads "come back later" and looks off.
  if (clickable) {
    ShowObject("ClaimText");
    HideObject("ClaimWaitText");
  } else {
    HideObject("ClaimText");
    ShowObject("ClaimWaitText");
  }
  ControlLook::Set(GetObj("Claim"), clickable, "Why.GiftNotReady");
}

void ShopDialogFrom::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  auto elapsed = Elapsed(GameEntry::Setting()->GetString(S::GetFreeDiamondTime), NowUnixSeconds());
  bool ready = true;
  if (elapsed) {
    if (IsReady(*elapsed)) {
      HideObject("GiftTime");
      HideObject("FreeGiftText");  // no countdown, no caption (it stays from a reused opening)
      SetClaimable(true);
    } else {
      // The countdown keeps its caption: a bare time would not say what it counts down to.
      ShowObject("GiftTime");
      ShowObject("FreeGiftText");
      UpdataText("GiftTime", {CountdownText(*elapsed)});
      SetClaimable(false);
      ready = false;
    }
  } else {
    HideObject("GiftTime");
    HideObject("FreeGiftText");
    SetClaimable(true);
  }
  if (ready) ShowObject("ClaimG");
  else HideObject("ClaimG");
  GameEntry::SDK()->OnEvent(AnalyticsEvent::ShopOpen);
  DialogSupport::PlayFormState(*this, "FormIn");
}

void ShopDialogFrom::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  const std::string saved = GameEntry::Setting()->GetString(S::GetFreeDiamondTime);
  if (saved.empty()) return;
  long long claimed = 0;
  if (!ParseDateTime(saved, claimed)) return;
  long long elapsed = NowUnixSeconds() - claimed;
  if (!IsReady(elapsed)) UpdataText("GiftTime", {CountdownText(elapsed)});
}

void ShopDialogFrom::OnFreeButtonClick() {
  // Only a ready gift can be taken (the button is off otherwise; a second press must not pay again).
  auto elapsed = Elapsed(GameEntry::Setting()->GetString(S::GetFreeDiamondTime), NowUnixSeconds());
  if (elapsed && !IsReady(*elapsed)) return;
  auto* settings = GameEntry::Setting();
  int total = Wallet(*settings).AddDiamonds(FreeDiamonds);
  settings->SetString(S::GetFreeDiamondTime, NowDateTimeText());
  settings->Save();
  ShowObject("GiftTime");
  ShowObject("FreeGiftText");
  UpdataText("GiftTime", {CountdownText(0)});
  SetClaimable(false);
  PlayParticleSystem("UIDiamond");
  if (MenuForm* menu = DialogSupport::MainForm()) menu->UpdataDiamond(total, FreeDiamonds, true);
  HideObject("ClaimG");
  GameEntry::SDK()->OnEvent(AnalyticsEvent::ShopFreeDiamond);
}

void ShopDialogFrom::OnClose(bool isShutdown, const std::any& userData) {
  UGuiForm::OnClose(isShutdown, userData);
  if (isShutdown) return;
  if (MenuForm* menu = DialogSupport::MainForm()) menu->Flush();
  GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
}

bool ShopDialogFrom::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnFreeButtonClick") {
    OnFreeButtonClick();
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
