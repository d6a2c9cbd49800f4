#pragma once
// An on/off widget. A click flips it (a toggle in a group that forbids switching off stays on); the graphic
// object (a check mark, a highlight) is shown exactly while on. onValueChanged fires on every change, with
// the new value; layouts' persistent calls get "True" or "False" as their argument.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<bool> onValueChanged;

  bool IsOn() const { return m_IsOn; }
  /// Sets the value; notifies (and updates the group) when it changed.
  void SetIsOn(bool on);
  /// Sets the value without notifying anybody.
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* Group() const { return m_Group; }
  void SetGroup(ToggleGroup* group);
  /// Object shown while on (nullptr: none). It must be a descendant of the toggle.
  GameObject* GraphicObject() const;
  void SetGraphicObject(GameObject* g) { m_Graphic = g; }

  void OnPointerClick(PointerEventData& eventData) override;
  void Awake() override;
  void OnDestroy() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  void Set(bool on, bool notify);
  void ShowGraphic();

  bool m_IsOn = false;
  ToggleGroup* m_Group = nullptr;
  std::string m_GroupPath;    // authored "group": path of the object with the ToggleGroup
  GameObject* m_Graphic = nullptr;
  std::string m_GraphicPath;  // authored "graphic": child path
};

/// Keeps at most one of its toggles on.
class ToggleGroup : public Component {
 public:
  /// When false, the toggle that is on cannot be clicked off.
  bool AllowSwitchOff() const { return m_AllowSwitchOff; }
  void SetAllowSwitchOff(bool v) { m_AllowSwitchOff = v; }
  bool AnyTogglesOn() const;
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff();
  const std::vector<Toggle*>& Toggles() const { return m_Toggles; }

  void Deserialize(const nlohmann::json& data) override;
  void OnDestroy() override;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void NotifyOn(Toggle* t);  // turns the others off

  bool m_AllowSwitchOff = false;
  std::vector<Toggle*> m_Toggles;
};

}  // namespace engine
