/*
 * Turns primary-pointer events into alpha changes on a CanvasGroup and into calls of the two
 * layout events. Entering and leaving fade through a routine, while press and release set the
 * alpha at once. Awake has to run before the pointer handlers, which use the group without a null
 * check.
 */
#include "game/ui/common_button.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

void CommonButton::Awake() {
  m_CanvasGroup = GetGameObject()->GetComponent<engine::CanvasGroup>();
  if (!m_CanvasGroup) m_CanvasGroup = GetGameObject()->AddComponent<engine::CanvasGroup>();
}

void CommonButton::OnPointerEnter(engine::PointerEventData& eventData) {
  if (!Primary(eventData)) return;
  // Ends a fade still under way; otherwise two routines would write different alphas to the same
  // group.
  StopAllRoutines();
  StartRoutine(UIExtension::FadeToAlpha(m_CanvasGroup, OnHoverAlpha, FadeTime));
  m_OnHover.Invoke(GetGameObject(), {});
}

void CommonButton::OnPointerExit(engine::PointerEventData& eventData) {
  if (!Primary(eventData)) return;
  StopAllRoutines();
  StartRoutine(UIExtension::FadeToAlpha(m_CanvasGroup, 1.0f, FadeTime));
}

void CommonButton::OnPointerDown(engine::PointerEventData& eventData) {
  if (!Primary(eventData)) return;
  m_CanvasGroup->SetAlpha(OnClickAlpha);
  m_OnClick.Invoke(GetGameObject(), {});
}

void CommonButton::OnPointerUp(engine::PointerEventData& eventData) {
  if (!Primary(eventData)) return;
  m_CanvasGroup->SetAlpha(OnHoverAlpha);
}

void CommonButton::OnDisable() {
  // A button disabled while dimmed would otherwise come back at 0.7 or 0.6.
  if (m_CanvasGroup) m_CanvasGroup->SetAlpha(1.0f);
}

void CommonButton::Deserialize(const nlohmann::json& data) {
  if (data.contains("onHover")) m_OnHover.persistentCalls.Deserialize(data["onHover"]);
  if (data.contains("onClick")) m_OnClick.persistentCalls.Deserialize(data["onClick"]);
}

}  // namespace Quellar
