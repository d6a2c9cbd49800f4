#include "game/dialogs/guide_dialog_from.h"

#include "engine/core/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "framework/event/event_component.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_group.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/dialogs/dialog_support.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;

namespace {
constexpr int kFirstGuide = 1;
constexpr int kSteerGuide = 2;

// The first step's bubble hangs from the top just under the ready screen's title, where the evening
// banner hangs too; while the banner shows, the bubble hangs under it, narrowed to pass between the
// Garage and Settings buttons.
constexpr float kUnderBannerWidth = 430.0f, kUnderBannerHeight = 132.0f, kBannerGap = 8.0f;
constexpr float kTextInset = 50.0f, kTextInsetY = 20.0f;
}  // namespace

void GuideDialogFrom::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  const int* index = std::any_cast<int>(&userData);
  if (!index) {
    Log::Error("The guide was opened without its step; it closes.");
    Close(true);
    return;
  }
  guideIndex = *index;
  m_Hidden = false;
  if (engine::CanvasGroup* group = GetCanvasGroup()) {
    group->SetAlpha(1.0f);
    group->SetBlocksRaycasts(true);
  }
  DialogSupport::PlayFormState(*this, "Guide" + std::to_string(guideIndex));
  m_BubbleBelowBanner = -1;
  PlaceFirstBubble();
  StepAsideWhileCovered();  // from its first frame
  // The steering hint has done its job at the player's first steer.
  if (guideIndex == kSteerGuide && !m_Subscribed)
    if (auto* events = GameEntry::Event()) {
      events->Subscribe(UserUpSpeedEventArgs::EventId, this, &GuideDialogFrom::OnUserUpSpeed);
      m_Subscribed = true;
    }
}

void GuideDialogFrom::OnUserUpSpeed(engine::Component*, const framework::GameEventArgs& e) {
  const auto& steer = static_cast<const UserUpSpeedEventArgs&>(e);
  if (steer.Dir() == 0.0f || !Available()) return;
  Unsubscribe();
  Close();
}

void GuideDialogFrom::Unsubscribe() {
  auto* events = GameEntry::Event();
  if (m_Subscribed && events && events->Check(UserUpSpeedEventArgs::EventId, this, &GuideDialogFrom::OnUserUpSpeed))
    events->Unsubscribe(UserUpSpeedEventArgs::EventId, this, &GuideDialogFrom::OnUserUpSpeed);
  m_Subscribed = false;
}

void GuideDialogFrom::OnClose(bool isShutdown, const std::any& userData) {
  Unsubscribe();
  UGuiForm::OnClose(isShutdown, userData);
}

void GuideDialogFrom::OnDestroy() {
  Unsubscribe();
  UGuiForm::OnDestroy();
}

void GuideDialogFrom::PlaceFirstBubble() {
  if (guideIndex != kFirstGuide) return;
  MenuForm* menu = DialogSupport::MainForm();
  const engine::RectTransform* banner = menu ? menu->ShownEveningBanner() : nullptr;
  const int below = banner ? 1 : 0;
  if (below == m_BubbleBelowBanner) return;
  engine::GameObject* step = GetGameObject()->FindDescendant("Guide1");
  engine::GameObject* bubble = step ? step->FindDescendant("Bubble") : nullptr;
  auto* rect = bubble ? bubble->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  if (!m_BubbleAuthoredKnown) {  // the layout as authored, under the title
    m_AuthoredBubblePosition = rect->AnchoredPosition();
    m_AuthoredBubbleSize = rect->SizeDelta();
    m_BubbleAuthoredKnown = true;
  }
  m_BubbleBelowBanner = below;
  engine::Vector2 position = m_AuthoredBubblePosition, size = m_AuthoredBubbleSize;
  if (below) {
    // Both hang from the top of the same reference screen: the bubble's top goes under the banner's bottom.
    const float bannerBottom = -banner->AnchoredPosition().y + banner->SizeDelta().y * banner->Pivot().y;
    position = {0.0f, -(bannerBottom + kBannerGap)};
    size = {kUnderBannerWidth, kUnderBannerHeight};
  }
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  if (engine::GameObject* text = bubble->FindDescendant("Text"))
    if (auto* textRect = text->GetComponent<engine::RectTransform>())
      textRect->SetSizeDelta({size.x - kTextInset, size.y - kTextInsetY});
}

void GuideDialogFrom::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
  PlaceFirstBubble();
  StepAsideWhileCovered();
}

void GuideDialogFrom::StepAsideWhileCovered() {
  // The steps that point at the ready screen step aside while the garage or a dialog covers it (the
  // double-reward step points into the reward dialog itself), and wait for the ready screen to have
  // come in: a hand over a button still flying in points at nothing.
  auto* ui = GameEntry::UI();
  framework::UIGroup* dialogs = ui->GetUIGroup("Dialog");
  bool covered = guideIndex != 4 &&
                 (UIExtension::HasUIForm(ui, static_cast<int>(UIFormId::BuyForm)) || (dialogs && dialogs->UIFormCount() > 0));
  if (!covered && guideIndex != 4 && guideIndex != kSteerGuide) {
    MenuForm* menu = DialogSupport::MainForm();
    covered = menu && !menu->ReadyScreenSettled();
  }
  if (covered == m_Hidden) return;
  m_Hidden = covered;
  if (engine::CanvasGroup* group = GetCanvasGroup()) {
    group->SetAlpha(covered ? 0.0f : 1.0f);
    group->SetBlocksRaycasts(!covered);
  }
}

void GuideDialogFrom::OnUpGuide() {
  Close();
  if (MenuForm* menu = DialogSupport::MainForm()) menu->OnAddForceButtonClick(true);
}

void GuideDialogFrom::OnDoubleAdGuide() {
  Close();
  auto* reward = dynamic_cast<GetMoneyDialogFrom*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::GetMoneyDialogFrom));
  if (reward) reward->OnDoubleButtonClick();
}

bool GuideDialogFrom::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnUpGuide") {
    OnUpGuide();
    return true;
  }
  if (method == "OnDoubleAdGuide") {
    OnDoubleAdGuide();
    return true;
  }
  if (method == "OnSuerButtonClick") {
    OnSuerButtonClick();
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
