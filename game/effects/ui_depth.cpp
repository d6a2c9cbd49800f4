/*
 * Applies `order` once, in Start, either to the renderers found through the object or to a canvas
 * on it, which is added when missing.
 */
#include "game/effects/ui_depth.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas.h"

namespace Quellar {

void UIDepth::Start() {
  engine::GameObject* g = GetGameObject();
  if (!isUI) {
    for (engine::Renderer* r : g->GetComponentsInChildren<engine::Renderer>(true)) r->SetSortingOrder(order);
    return;
  }
  auto* canvas = g->GetComponent<engine::Canvas>();
  if (!canvas) {
    canvas = g->AddComponent<engine::Canvas>();
    // Only a canvas added here brings a raycaster along; an object that already had a canvas keeps
    // its own setup.
    if (!g->GetComponent<engine::GraphicRaycaster>()) g->AddComponent<engine::GraphicRaycaster>();
  }
  // Makes the canvas sort by its own number, not its parent's.
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(order);
}

void UIDepth::Deserialize(const nlohmann::json& d) {
  order = engine::json::Int(d, "order", order);
  isUI = engine::json::Bool(d, "isUI", isUI);
}

}  // namespace Quellar
