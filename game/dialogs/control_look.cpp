/*
 * Switches a control between its own look and an unavailable one, and shows the reason on a label
 * when an unavailable control is pressed. Set finds or adds the component, captures the original
 * look once and applies the state. Refuse swaps in the reason text, and Update counts down until
 * RestoreLabel puts the old text back. A non-empty m_ShownReason means that a reason is showing.
 */
#include "game/dialogs/control_look.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/localization/localization_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {

namespace {
constexpr float kDimmedLabelAlpha = 0.55f;
}

ControlLook* ControlLook::Set(engine::GameObject* control, bool available, const std::string& reasonKey) {
  if (!control) return nullptr;
  auto* look = control->GetComponent<ControlLook>();
  if (!look) look = control->AddComponent<ControlLook>();
  // Must come before Apply, or the first capture would take dimmed colours for the control's own.
  look->Capture();
  look->m_Available = available;
  look->m_ReasonKey = reasonKey;
  // Takes the reason off at once when the control becomes usable, without waiting for the
  // countdown.
  if (available) look->RestoreLabel();
  look->Apply();
  return look;
}

void ControlLook::Capture() {
  // One capture per component: a later one could read labels that are already dimmed. Labels added
  // to the control afterwards are therefore not dimmed or restored.
  if (m_Captured) return;
  m_Captured = true;
  engine::GameObject* g = GetGameObject();
  m_Button = g->GetComponent<engine::Button>();
  m_Image = g->GetComponent<engine::Image>();
  for (engine::Text* t : g->GetComponentsInChildren<engine::Text>(true)) m_Labels.push_back({t, t->Color()});
}

void ControlLook::Apply() {
  if (m_Button) m_Button->SetInteractable(m_Available);
  if (m_Image) m_Image->SetOverrideSprite(m_Available ? std::string() : std::string(kUnavailableSprite));
  for (const Label& l : m_Labels) {
    engine::Vector4 c = l.color;
    // Dims from the captured colour, so repeated calls do not fade the label further: an alpha of
    // 0.8 gives 0.44 each time.
    if (!m_Available) c.a *= kDimmedLabelAlpha;
    l.text->SetColor(c);
  }
}

bool ControlLook::Refuse() {
  if (m_Available || m_ReasonKey.empty() || m_Labels.empty()) return false;
  auto* localization = GameEntry::Localization();
  std::string reason = localization ? localization->GetString(m_ReasonKey) : m_ReasonKey;
  // A press while a reason is showing keeps the label and text already remembered, as reading the
  // label again would save the reason as its old text. It just restarts the countdown.
  if (m_ShownReason.empty()) {
    // The first label the player can see (a control may swap labels while it is off).
    m_ReasonLabel = m_Labels.front().text;
    for (const Label& l : m_Labels)
      if (l.text->GetGameObject()->ActiveInHierarchy()) {
        m_ReasonLabel = l.text;
        break;
      }
    m_LabelBefore = m_ReasonLabel->GetText();
  }
  engine::Text* label = m_ReasonLabel;
  label->SetText(reason);
  m_ShownReason = reason;
  m_ReasonLeft = kReasonSeconds;
  return true;
}

void ControlLook::RestoreLabel() {
  if (m_ShownReason.empty() || !m_ReasonLabel) return;
  engine::Text* label = m_ReasonLabel;
  // The form may have written the label since; only our own words are taken back.
  if (label->GetText() == m_ShownReason) label->SetText(m_LabelBefore);
  m_ShownReason.clear();
  m_ReasonLeft = 0.0f;
}

void ControlLook::OnPointerClick(engine::PointerEventData&) { Refuse(); }

void ControlLook::Update() {
  if (m_ShownReason.empty()) return;
  // Unscaled time lets the reason expire while game time is paused. With no world the whole
  // duration is taken off, so it ends on this update.
  m_ReasonLeft -= GetWorld() ? GetWorld()->GetTime().unscaledDeltaTime : kReasonSeconds;
  if (m_ReasonLeft <= 0.0f) RestoreLabel();
}

}  // namespace Quellar
