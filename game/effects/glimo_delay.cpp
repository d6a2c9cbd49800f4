/*
 * Switches the direct children off on enabling and leaves the owner active, then a routine started
 * on this component switches them on after delayTime seconds.
 */
#include "game/effects/glimo_delay.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

namespace {
engine::Routine ShowLater(engine::GameObject* owner, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  // The list is read after the wait, so a child added meanwhile is switched on too.
  for (engine::GameObject* child : owner->Children()) child->SetActive(true);
}
}  // namespace

void GlimoDelay::OnEnable() {
  engine::GameObject* owner = GetGameObject();
  for (engine::GameObject* child : owner->Children()) child->SetActive(false);
  StartRoutine(ShowLater(owner, delayTime));
}

void GlimoDelay::Deserialize(const nlohmann::json& d) { delayTime = engine::json::Float(d, "delayTime", delayTime); }

}  // namespace Quellar
