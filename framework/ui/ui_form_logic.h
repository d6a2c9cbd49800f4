#pragma once
// Base of every form's behaviour. The UI component adds one to the root object of each opened form
// (or finds one the layout already carries) and drives it through these hooks; derived classes call
// the base hook first.
//
//   OnInit        once per form instance, before its first OnOpen
//   OnOpen        every open (a closed instance kept for reuse opens again without OnInit)
//   OnClose       when closed; isShutdown is true when the UI component itself goes away
//   OnPause / OnResume     a form above with "pause covered forms" was opened / went away
//   OnCover / OnReveal     any form was opened above / the last one above went away
//   OnRefocus     the form was brought back to the top of its group
//   OnUpdate      every frame while open and not paused
//   OnDepthChanged  the group's depth or the form's place in it (1 = bottom) changed
//
// Base behaviour: init remembers the root's layer; open and resume activate the root object; close
// restores the layer on the whole subtree and deactivates the root; pause deactivates the root.
#include <any>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
}

namespace framework {

class UIForm;
class UIGroup;

class UIFormLogic : public engine::Component {
 public:
  /// The framework's record of this form instance (serial id, asset, group); null before the first open.
  UIForm* GetUIForm() const { return m_UIForm; }
  /// Serial id of the current opening (0 before the first open).
  int SerialId() const;
  const std::string& UIFormAssetName() const;
  UIGroup* GetUIGroup() const;
  /// Place in the group counted from the bottom (1 = bottom).
  int DepthInUIGroup() const;
  /// True between OnOpen and OnClose.
  bool Available() const { return m_Available; }
  /// Whether the root object shows; setting it while not available does nothing.
  bool Visible() const { return m_Available && m_Visible; }
  void SetVisible(bool visible);
  /// Root object of the form instance: the game builds its widget table from it.
  engine::GameObject* InstanceRoot() const { return GetGameObject(); }
  /// The layout document the instance was built from (its root object node), for authored tables such
  /// as "gameObjects". Null when the form was not built from a layout.
  const nlohmann::json* Layout() const;
  engine::Transform& CachedTransform() const { return GetTransform(); }

  virtual void OnInit(const std::any& userData);
  virtual void OnRecycle() {}
  virtual void OnOpen(const std::any& userData);
  virtual void OnClose(bool isShutdown, const std::any& userData);
  virtual void OnPause();
  virtual void OnResume();
  virtual void OnCover() {}
  virtual void OnReveal() {}
  virtual void OnRefocus(const std::any& /*userData*/) {}
  virtual void OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
  virtual void OnDepthChanged(int /*uiGroupDepth*/, int /*depthInUIGroup*/) {}

 private:
  friend class UIComponent;
  UIForm* m_UIForm = nullptr;
  int m_OriginalLayer = 0;
  bool m_Available = false;
  bool m_Visible = false;
};

}  // namespace framework
