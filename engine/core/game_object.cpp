/*
 * Keeps the scene tree consistent while objects are activated, re-parented and reordered, and gets
 * the world to run the component hooks that follow. Each object owns its children and components;
 * the world owns the roots. A change first updates the lists, their raw-pointer views and the
 * cached activity flags, and only then runs hooks, so a hook sees the finished tree. While the
 * world suspends activation, flags still change but no hooks are started from here.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World* world, std::string name)
    : m_World(world), m_Name(std::move(name)), m_Transform(this) {}

GameObject::~GameObject() = default;

// Reads the parent's cached value, so the parent must be up to date first; the recursion therefore
// runs from the top down.
void GameObject::RefreshActiveInHierarchy() {
  bool now = m_ActiveSelf && (!m_Parent || m_Parent->m_ActiveInHierarchy);
  if (now == m_ActiveInHierarchy) return;  // the subtree below depends only on this value
  m_ActiveInHierarchy = now;
  for (auto& child : m_Children) child->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
  if (m_ActiveSelf == active || m_Destroyed) return;
  bool was = m_ActiveInHierarchy;
  m_ActiveSelf = active;
  RefreshActiveInHierarchy();
  bool now = m_ActiveInHierarchy;
  // Under an inactive parent only m_ActiveSelf changes: was and now are both false, and no hooks
  // run.
  if (was != now && !m_World->ActivationSuspended()) PropagateActivity(now);
}

void GameObject::PropagateActivity(bool nowActive) {
  if (nowActive) {
    m_Awoken = true;
    // Index loops: a hook may add components or children.
    for (size_t i = 0; i < m_Components.size(); ++i) {
      Component* c = m_Components[i].get();
      if (c->m_Destroyed) continue;
      m_World->AwakeComponent(c);
      // Awake may have deactivated us again.
      if (!ActiveInHierarchy()) return;
      if (c->m_Enabled) m_World->EnableComponent(c);
      if (!ActiveInHierarchy()) return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i) {
      GameObject* child = m_Children[i].get();
      // A child that is switched off itself stays inactive whatever its parent does, so its whole
      // subtree is left out.
      if (child->m_ActiveSelf && !child->m_Destroyed) child->PropagateActivity(true);
    }
  } else {
    m_World->StopRoutinesOf(this);
    for (size_t i = 0; i < m_Components.size(); ++i) m_World->DisableComponent(m_Components[i].get());
    for (size_t i = 0; i < m_Children.size(); ++i) {
      GameObject* child = m_Children[i].get();
      if (child->m_ActiveSelf) child->PropagateActivity(false);
    }
  }
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == m_Parent || parent == this) return;
  for (GameObject* p = parent; p; p = p->m_Parent)
    if (p == this) return;  // would make a cycle
  // The world placement has to be read before the move, because afterwards it would be computed
  // from the new parent.
  Vector3 pos = m_Transform.Position();
  Quaternion rot = m_Transform.Rotation();
  Vector3 scale = m_Transform.LossyScale();
  bool was = ActiveInHierarchy();

  std::unique_ptr<GameObject> self;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& list) {
    auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == this; });
    if (it != list.end()) {
      // Ownership is moved out before the erase; otherwise erasing the entry would destroy this
      // object. Its address does not change, so raw pointers to it stay valid.
      self = std::move(*it);
      list.erase(it);
    }
  };
  if (m_Parent) {
    take(m_Parent->m_Children);
    m_Parent->RefreshChildView();
  } else {
    take(m_World->m_Roots);
    m_World->RefreshRootView();
  }
  if (!self) return;
  m_Parent = parent;
  if (parent) {
    parent->m_Children.push_back(std::move(self));
    parent->RefreshChildView();
  } else {
    m_World->m_Roots.push_back(std::move(self));
    m_World->RefreshRootView();
  }
  RefreshActiveInHierarchy();
  m_Transform.MarkWorldDirty();
  if (worldPositionStays) {
    m_Transform.SetPosition(pos);
    m_Transform.SetRotation(rot);
    // Divides out the new parent's scale per axis: a world scale of 6 under a parent scaled by 2
    // gives a local scale of 3. Where the parent's scale is 0, the world value is used as it is,
    // which avoids a division by zero.
    Vector3 parentScale = parent ? parent->GetTransform().LossyScale() : Vector3(1.0f);
    m_Transform.SetLocalScale(Vector3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                      parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                      parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
  }
  bool now = ActiveInHierarchy();
  if (was != now && !m_World->ActivationSuspended()) PropagateActivity(now);
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= static_cast<int>(m_ChildView.size())) return nullptr;
  return m_ChildView[static_cast<size_t>(index)];
}

// Each step takes the first living child with the given name and never goes back to try a sibling
// of the same name. "Particles/Smoke" looks for "Particles" here, then for "Smoke" below it. An
// empty path gives nullptr, not this object.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto* c : cur->m_ChildView)
      if (!c->m_Destroyed && c->m_Name == part) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child. Destroyed objects are skipped together with everything
// below them.
GameObject* GameObject::FindDescendant(std::string_view name) const {
  for (auto* c : m_ChildView) {
    if (c->m_Destroyed) continue;
    if (c->m_Name == name) return c;
    if (auto* d = c->FindDescendant(name)) return d;
  }
  return nullptr;
}

int GameObject::SiblingIndex() const {
  const auto& list = m_Parent ? m_Parent->m_ChildView : m_World->m_RootView;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = m_Parent ? m_Parent->m_Children : m_World->m_Roots;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == this; });
  if (it == list.end()) return;
  auto self = std::move(*it);
  list.erase(it);
  // The index counts positions after this object has been taken out: in A, B, C, moving A to 1
  // gives B, A, C. Clamping to the shortened size allows appending, which SetAsLastSibling relies
  // on with its huge index.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, std::move(self));
  if (m_Parent) m_Parent->RefreshChildView();
  else m_World->RefreshRootView();
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

// Takes ownership of a component that must not be null. The owner is set and the component
// registered before Awake, so the hook can already reach its object and world. On an inactive
// object the hooks wait until PropagateActivity runs.
Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->m_GameObject = this;
  m_Components.push_back(std::move(component));
  ++m_ComponentsVersion;
  m_World->RegisterComponent(raw);
  if (!m_World->ActivationSuspended() && ActiveInHierarchy()) {
    m_Awoken = true;
    m_World->AwakeComponent(raw);
    // Checked again because Awake may have disabled or destroyed the component, or deactivated the
    // object.
    if (raw->m_Enabled && ActiveInHierarchy() && !raw->m_Destroyed) m_World->EnableComponent(raw);
  }
  return raw;
}

bool GameObject::SendMessage(const std::string& method, const std::string& argument) {
  bool handled = false;
  for (size_t i = 0; i < m_Components.size(); ++i) {
    Component* c = m_Components[i].get();
    if (c->m_Destroyed) continue;
    // ReceiveMessage stands left of the ||, so later components still get the message after one
    // has handled it.
    World::Guard(method.c_str(), [&] { handled = c->ReceiveMessage(method, argument) || handled; });
  }
  return handled;
}

// Must follow every change to m_Children, since look-ups read only the view. It rebuilds the
// vector that Children() returns, so iterators into that vector do not survive it.
void GameObject::RefreshChildView() {
  m_ChildView.clear();
  m_ChildView.reserve(m_Children.size());
  for (auto& c : m_Children) m_ChildView.push_back(c.get());
}

// ---- Component members that need the object and the world ----

Transform& Component::GetTransform() const { return m_GameObject->GetTransform(); }
World* Component::GetWorld() const { return m_GameObject ? m_GameObject->GetWorld() : nullptr; }
const std::string& Component::Name() const { return m_GameObject->Name(); }

void Component::SetEnabled(bool enabled) {
  if (m_Enabled == enabled || m_Destroyed) return;
  // The flag is stored even when no hook can run now; PropagateActivity reads it when the object
  // becomes active.
  m_Enabled = enabled;
  if (!m_GameObject || m_GameObject->GetWorld()->ActivationSuspended() || !m_GameObject->ActiveInHierarchy()) return;
  World* w = m_GameObject->GetWorld();
  if (enabled) {
    w->AwakeComponent(this);
    w->EnableComponent(this);
  } else {
    w->DisableComponent(this);
  }
}

bool Component::IsActiveAndEnabled() const {
  return m_Enabled && !m_Destroyed && m_GameObject && m_GameObject->ActiveInHierarchy();
}

// The component must be attached to an object first, because GetWorld() gives nullptr until then.
RoutineId Component::StartRoutine(Routine routine) { return GetWorld()->StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { GetWorld()->StopRoutine(id); }
void Component::StopAllRoutines() { GetWorld()->StopRoutinesOf(this); }

}  // namespace engine
