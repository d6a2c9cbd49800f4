/*
 * Hands `sortIndex` to a renderer once, in Start, so a later change of the field does not reach
 * the renderer by itself.
 */
#include "game/effects/glimo_sorting_object.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoSortingObject::Start() {
  // A renderer assigned beforehand is kept; otherwise the object's own is used, and without one
  // nothing happens.
  if (!r) r = GetGameObject()->GetComponent<engine::Renderer>();
  if (r) r->SetSortingOrder(sortIndex);
}

void GlimoSortingObject::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  isAllowCustom = Bool(d, "isAllowCustom", isAllowCustom);
  sortIndex = Int(d, "sortIndex", sortIndex);
  curIndex = Int(d, "curIndex", curIndex);
  isChild = Bool(d, "isChild", isChild);
}

}  // namespace Quellar
