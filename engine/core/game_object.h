#pragma once
// A named node of the scene tree: tag, layer, active flag, ordered children, components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/cached_cast.h"
#include "engine/core/transform.h"

namespace engine {

class World;

class GameObject {
 public:
  GameObject(World* world, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  World* GetWorld() const { return m_World; }
  const std::string& Name() const { return m_Name; }
  void SetName(std::string name) { m_Name = std::move(name); }
  const std::string& Tag() const { return m_Tag; }
  void SetTag(std::string tag) { m_Tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
  int Layer() const { return m_Layer; }
  void SetLayer(int layer) { m_Layer = layer; }
  /// Name of the scene the object was loaded with ("" for objects made at run time).
  const std::string& SceneName() const { return m_Scene; }
  void SetSceneName(std::string scene) { m_Scene = std::move(scene); }

  bool ActiveSelf() const { return m_ActiveSelf; }
  /// Active itself and every ancestor is active (kept up to date on SetActive and SetParent).
  bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
  void SetActive(bool active);
  bool IsDestroyed() const { return m_Destroyed; }
  /// What engine::Weak(this) watches (engine/core/weak_handle.h).
  const Life& GetLife() const { return m_Life; }

  Transform& GetTransform() { return m_Transform; }
  const Transform& GetTransform() const { return m_Transform; }

  GameObject* Parent() const { return m_Parent; }
  /// Re-parents (nullptr: to the scene root). Keeps the world placement unless told otherwise.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  const std::vector<GameObject*>& Children() const { return m_ChildView; }
  int ChildCount() const { return static_cast<int>(m_ChildView.size()); }
  GameObject* GetChild(int index) const;
  /// Child by name, or by a path of names separated by '/' ("Particles/Smoke"); includes inactive.
  GameObject* FindChild(std::string_view path) const;
  /// First descendant (depth first) with this name, inactive included.
  GameObject* FindDescendant(std::string_view name) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Adds an already created component (used by the content loader).
  Component* AttachComponent(std::unique_ptr<Component> component);

  template <typename T>
  T* GetComponent() const {
    for (auto& c : m_Components)
      if (!c->IsDestroyed())
        if (auto* t = CachedCast<T>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_Components)
      if (!c->IsDestroyed())
        if (auto* t = CachedCast<T>(c.get())) out.push_back(t);
    return out;
  }
  /// Self first, then descendants depth first.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : m_ChildView)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->m_Parent)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }
  /// Changes whenever a component is added to or removed from this object (look-up caches key on it).
  uint32_t ComponentsVersion() const { return m_ComponentsVersion; }

  /// Calls ReceiveMessage on every component of this object; true when one handled it.
  bool SendMessage(const std::string& method, const std::string& argument = {});

 private:
  friend class World;
  friend class Component;
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* child : m_ChildView) child->CollectInChildren<T>(out, includeInactive);
  }
  void RefreshChildView();
  // Runs enable/disable hooks after the effective activity of this subtree changed.
  void PropagateActivity(bool nowActive);
  // Recomputes the cached ActiveInHierarchy of this subtree from the active flags (no hooks).
  void RefreshActiveInHierarchy();

  World* m_World;
  std::string m_Name;
  std::string m_Tag = "Untagged";
  std::string m_Scene;
  int m_Layer = 0;
  bool m_ActiveSelf = true;
  bool m_ActiveInHierarchy = true;
  bool m_Destroyed = false;
  Life m_Life;
  bool m_Awoken = false;
  Transform m_Transform;
  GameObject* m_Parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> m_Children;
  std::vector<GameObject*> m_ChildView;
  std::vector<std::unique_ptr<Component>> m_Components;
  uint32_t m_ComponentsVersion = 0;
};

}  // namespace engine
