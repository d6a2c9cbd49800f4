#pragma once
// Group opacity and input switches for a subtree. Alpha multiplies down the tree; interactable and
// blocksRaycasts combine with the groups above unless ignoreParentGroups is set.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  float Alpha() const { return m_Alpha; }
  void SetAlpha(float a);
  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool v) { m_Interactable = v; }
  /// When false, the graphics below take no pointer input (the pointer reaches what lies beneath).
  bool BlocksRaycasts() const { return m_BlocksRaycasts; }
  void SetBlocksRaycasts(bool v) { m_BlocksRaycasts = v; }
  bool IgnoreParentGroups() const { return m_IgnoreParentGroups; }
  void SetIgnoreParentGroups(bool v) { m_IgnoreParentGroups = v; }

  void Deserialize(const nlohmann::json& data) override;

 private:
  float m_Alpha = 1.0f;
  bool m_Interactable = true;
  bool m_BlocksRaycasts = true;
  bool m_IgnoreParentGroups = false;
};

/// The combined effect of the enabled groups on and above `object`.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState ComputeGroupState(const GameObject& object);

}  // namespace engine
