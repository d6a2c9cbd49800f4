/*
 * Keeps a switch's value, its graphic and its group in step. Clicks and both public setters end in
 * Set, which stores the value, shows or hides the graphic, lets the group turn the others off and
 * then, if asked, raises the event. Toggle and ToggleGroup hold raw pointers to each other, so
 * SetGroup and both OnDestroy methods have to undo the link on either side. Deserialize only
 * stores paths; Awake turns them into objects.
 */
#include "engine/ui/toggle.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (m_IsOn == on) return;
  // Stored before the group is told, so listeners of the others already see this toggle as on.
  // With A on and B clicked, A raises "False" before B raises "True".
  m_IsOn = on;
  ShowGraphic();
  if (on && m_Group) m_Group->NotifyOn(this);
  if (notify) onValueChanged.Invoke(GetGameObject(), on ? "True" : "False", on);
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (m_Group == group) return;
  if (m_Group) m_Group->Unregister(this);
  m_Group = group;
  if (m_Group) m_Group->Register(this);
}

// The graphic must lie below the toggle; checked by pointer so a destroyed one is never touched.
GameObject* Toggle::GraphicObject() const {
  // The toggle's own object is refused, since hiding it would deactivate the toggle too.
  return m_Graphic && m_Graphic != GetGameObject() && IsInSubtree(GetGameObject(), m_Graphic) ? m_Graphic : nullptr;
}

void Toggle::ShowGraphic() {
  if (GameObject* g = GraphicObject())
    if (!g->IsDestroyed()) g->SetActive(m_IsOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  // In a group that must keep one on, the one that is on stays on.
  if (m_IsOn && m_Group && !m_Group->AllowSwitchOff()) return;
  SetIsOn(!m_IsOn);
}

void Toggle::Awake() {
  Selectable::Awake();
  if (!m_GraphicPath.empty()) {
    m_Graphic = GetGameObject()->FindChild(m_GraphicPath);
    if (!m_Graphic) Log::Warning("Toggle graphic '{0}' of '{1}' not found.", m_GraphicPath, Name());
  }
  // A group already set through SetGroup wins over the authored path.
  if (!m_GroupPath.empty() && !m_Group) {
    GameObject* g = FindRelative(GetGameObject(), m_GroupPath);
    ToggleGroup* group = g ? g->GetComponent<ToggleGroup>() : nullptr;
    if (!group) Log::Warning("Toggle group '{0}' of '{1}' not found.", m_GroupPath, Name());
    else SetGroup(group);
  }
  // Deserialize changes m_IsOn without touching the graphic, so the loaded value is first shown
  // here.
  ShowGraphic();
}

void Toggle::OnDestroy() {
  if (m_Group) m_Group->Unregister(this);
  m_Group = nullptr;
}

void Toggle::Deserialize(const nlohmann::json& j) {
  Selectable::Deserialize(j);
  m_IsOn = json::Bool(j, "isOn", m_IsOn);
  m_GroupPath = json::String(j, "group", m_GroupPath);
  m_GraphicPath = json::String(j, "graphic", m_GraphicPath);
  if (j.contains("onValueChanged")) onValueChanged.persistentCalls.Deserialize(j["onValueChanged"]);
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : m_Toggles)
    if (t->IsOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
  bool allow = m_AllowSwitchOff;
  m_AllowSwitchOff = true;
  auto copy = m_Toggles;
  for (Toggle* t : copy) t->SetIsOn(false);
  m_AllowSwitchOff = allow;
}

void ToggleGroup::Register(Toggle* t) {
  if (std::find(m_Toggles.begin(), m_Toggles.end(), t) != m_Toggles.end()) return;
  // A second toggle authored on joins switched off.
  if (t->IsOn() && AnyTogglesOn()) t->SetIsOnWithoutNotify(false);
  // Joins only after the test above, so the newcomer's own state does not count in AnyTogglesOn.
  m_Toggles.push_back(t);
}

void ToggleGroup::Unregister(Toggle* t) { m_Toggles.erase(std::remove(m_Toggles.begin(), m_Toggles.end(), t), m_Toggles.end()); }

void ToggleGroup::NotifyOn(Toggle* on) {
  // Switching a toggle off runs its listeners, which may change the membership, hence the copy.
  // The calls pass false, so Set does not re-enter this method.
  auto copy = m_Toggles;
  for (Toggle* t : copy)
    if (t != on && t->IsOn()) t->SetIsOn(false);
}

void ToggleGroup::OnDestroy() {
  // SetGroup(nullptr) comes back through Unregister and erases from m_Toggles, so the loop needs
  // its own copy.
  auto copy = m_Toggles;
  for (Toggle* t : copy) t->SetGroup(nullptr);
  m_Toggles.clear();
}

void ToggleGroup::Deserialize(const nlohmann::json& j) { m_AllowSwitchOff = json::Bool(j, "allowSwitchOff", m_AllowSwitchOff); }

}  // namespace engine
