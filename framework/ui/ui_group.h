#pragma once
// A named stack of open forms with a depth. The newest form is on top; every change of the stack
// re-evaluates, from the top down, which forms are covered (any form above) and paused (a form above
// that pauses covered forms, or the whole group paused), calling the hooks only on changes.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace framework {

class UIForm;

/// Per-group object behaviour (sorting canvas and the like). The UI component creates one on each
/// group's object, of the type its helper factory makes; SetDepth follows the group's depth.
class UIGroupHelperBase : public engine::Component {
 public:
  virtual void SetDepth(int /*depth*/) {}
};

class UIGroup {
 public:
  const std::string& Name() const { return m_Name; }
  int Depth() const { return m_Depth; }
  /// A paused group pauses every form in it.
  bool Pause() const { return m_Pause; }
  void SetPause(bool pause);
  int UIFormCount() const { return static_cast<int>(m_Forms.size()); }
  /// The top form, or null.
  UIForm* CurrentUIForm() const { return m_Forms.empty() ? nullptr : m_Forms.front().form; }
  bool HasUIForm(int serialId) const;
  bool HasUIForm(const std::string& uiFormAssetName) const;
  UIForm* GetUIForm(int serialId) const;
  UIForm* GetUIForm(const std::string& uiFormAssetName) const;
  std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
  /// Top first.
  std::vector<UIForm*> GetAllUIForms() const;
  UIGroupHelperBase* Helper() const { return m_Helper; }
  engine::GameObject* GroupObject() const { return m_Object; }

  /// Whether the form is covered / paused by the forms above it (false when not in the group).
  bool IsCovered(const UIForm* form) const;
  bool IsPaused(const UIForm* form) const;

 private:
  friend class UIComponent;
  struct Info {
    UIForm* form = nullptr;
    bool paused = true;   // a new form counts as paused and covered until the first refresh
    bool covered = true;
  };
  void Add(UIForm* form);
  void Remove(UIForm* form);
  void MoveToTop(UIForm* form);
  void Refresh();
  void Refresh(bool allDepths);
  Info* Find(const UIForm* form);
  const Info* Find(const UIForm* form) const;

  std::string m_Name;
  int m_Depth = 0;
  bool m_Pause = false;
  bool m_Refreshing = false;
  bool m_RefreshAgain = false;
  std::vector<Info> m_Forms;  // front() is the top
  UIGroupHelperBase* m_Helper = nullptr;
  engine::GameObject* m_Object = nullptr;
};

}  // namespace framework
