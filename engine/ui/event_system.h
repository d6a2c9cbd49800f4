#pragma once
// Routes pointer input to widgets: each press goes to the top-most graphic that takes input (canvases by
// sort order, then tree order), blocked by canvas groups that do not block raycasts. Down, up, click,
// enter/exit, begin-drag, drag and end-drag go to the nearest handler from the hit widget upwards.
// A drag starts once the pointer moved dragThreshold canvas units from the press; a started drag cancels
// the click (and sends pointer-up to the pressed object first if it is not also the drag handler).
#include <map>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_collector.h"

namespace engine {

class EventSystem final : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Widgets; }
  /// The world's EventSystem, or nullptr.
  static EventSystem* Of(const World& world);

  /// Pointer input in screen pixels (the InputSystem calls these; tests may too).
  void PointerDown(World& world, int pointerId, Vector2 screen);
  void PointerMove(World& world, int pointerId, Vector2 screen);
  void PointerUp(World& world, int pointerId, Vector2 screen);
  void PointerCancel(World& world, int pointerId);

  /// Top-most widget that takes input at the screen point (nullptr: none).
  GameObject* RaycastObject(const World& world, Vector2 screen) const;
  /// Whether the pointer is over a widget that takes input.
  bool IsPointerOverGameObject(int pointerId = 0) const;
  /// Pointer state while pressed or hovering; nullptr when unknown.
  const PointerEventData* Pointer(int pointerId) const;

  float DragThreshold() const { return m_DragThreshold; }
  void SetDragThreshold(float canvasUnits) { m_DragThreshold = canvasUnits; }
  /// Off: no widget gets input (e.g. while a loading screen covers everything).
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }

  void OnObjectDestroyed(World& world, GameObject& object) override;

 private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
  };
  PointerState& State(int pointerId);
  void UpdatePosition(PointerState& s, Vector2 screen);
  void UpdateHover(PointerState& s, GameObject* hit);

  std::map<int, PointerState> m_Pointers;
  float m_DragThreshold = 10.0f;
  bool m_Enabled = true;
};

}  // namespace engine
