/*
 * Gives a UI group's object its canvas, raycaster, stretched rect and sorting order; Awake, Start
 * and SetDepth share EnsureCanvas, so whichever of them runs first finds or creates the canvas.
 */
#include "game/ui/ugui_group_helper.h"

#include "engine/core/game_object.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Quellar {

engine::Canvas* UGuiGroupHelper::EnsureCanvas() {
  // A cached canvas that reports itself destroyed is looked up again, and added again if the
  // object has none.
  if (m_CachedCanvas && !m_CachedCanvas->IsDestroyed()) return m_CachedCanvas;
  engine::GameObject* g = GetGameObject();
  m_CachedCanvas = g->GetComponent<engine::Canvas>();
  if (!m_CachedCanvas) m_CachedCanvas = g->AddComponent<engine::Canvas>();
  if (!g->GetComponent<engine::GraphicRaycaster>()) g->AddComponent<engine::GraphicRaycaster>();
  return m_CachedCanvas;
}

void UGuiGroupHelper::Awake() { EnsureCanvas(); }

void UGuiGroupHelper::Start() {
  engine::Canvas* canvas = EnsureCanvas();
  canvas->SetOverrideSorting(true);
  // Applies m_Depth again, so a depth set before Start is kept: depth 2 gives order 20000, and a
  // depth never set gives 0.
  canvas->SetSortingOrder(m_Depth * DepthFactor);
  auto* rect = GetGameObject()->GetComponent<engine::RectTransform>();
  if (!rect) rect = GetGameObject()->AddComponent<engine::RectTransform>();
  rect->StretchToParent();
  engine::Vector3 p = GetTransform().Position();
  GetTransform().SetPosition({p.x, p.y, 0.0f});
}

void UGuiGroupHelper::SetDepth(int depth) {
  m_Depth = depth;
  engine::Canvas* canvas = EnsureCanvas();
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(depth * DepthFactor);
}

}  // namespace Quellar
