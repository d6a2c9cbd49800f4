/*
 * Sends pointer clicks and direct Press calls through one check, so neither invokes onClick while
 * the button is inactive, disabled or not interactable.
 */
#include "engine/ui/button.h"

#include <nlohmann/json.hpp>

#include "engine/scene/component_registry.h"

namespace engine {

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke(GetGameObject(), {});
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Deserialize(const nlohmann::json& j) {
  Selectable::Deserialize(j);
  if (j.contains("onClick")) onClick.persistentCalls.Deserialize(j["onClick"]);
}

}  // namespace engine
