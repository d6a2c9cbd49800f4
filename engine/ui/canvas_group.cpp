/*
 * Clamps and loads a group's settings, and folds the groups on and above an object into one state.
 * That state is computed on each call.
 */
#include "engine/ui/canvas_group.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) { m_Alpha = math::Clamp01(a); }

void CanvasGroup::Deserialize(const nlohmann::json& j) {
  SetAlpha(json::Float(j, "alpha", m_Alpha));
  m_Interactable = json::Bool(j, "interactable", m_Interactable);
  m_BlocksRaycasts = json::Bool(j, "blocksRaycasts", m_BlocksRaycasts);
  m_IgnoreParentGroups = json::Bool(j, "ignoreParentGroups", m_IgnoreParentGroups);
}

// Alpha 0.5 below a group of 0.8 gives 0.4. Disabled groups are skipped, along with their
// ignoreParentGroups.
GroupState ComputeGroupState(const GameObject& object) {
  GroupState s;
  for (const GameObject* g = &object; g; g = g->Parent()) {
    bool stop = false;
    for (auto* group : g->GetComponents<CanvasGroup>()) {
      if (!group->Enabled()) continue;
      s.alpha *= group->Alpha();
      s.interactable = s.interactable && group->Interactable();
      s.blocksRaycasts = s.blocksRaycasts && group->BlocksRaycasts();
      // Only noted here, so other groups on the same object still count before the climb ends.
      stop = stop || group->IgnoreParentGroups();
    }
    if (stop) break;
  }
  return s;
}

}  // namespace engine
