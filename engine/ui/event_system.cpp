/*
 * Turns pointer down, move, up and cancel into calls on the handler interfaces of UI components.
 * Each pointer id keeps its own state between calls: down picks the press and drag targets, move
 * updates the hover and may start a drag, and up decides whether it was a click. Targets are found
 * by climbing from the object hit to the nearest one with an active handler. OnObjectDestroyed
 * clears remembered objects, so later events do not reach them.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

// Destroyed, inactive and disabled components do not count, so the search in FindHandler passes
// over them to a parent.
template <typename I>
bool Handles(const GameObject& g) {
  for (auto& c : g.Components())
    if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  return false;
}

/// Nearest object from `start` upwards with an active handler of I.
template <typename I>
GameObject* FindHandler(GameObject* start) {
  for (GameObject* g = start; g; g = g->Parent())
    if (!g->IsDestroyed() && Handles<I>(*g)) return g;
  return nullptr;
}

/// Calls `fn` on every active handler of I on `g` (not on its parents).
template <typename I, typename F>
bool Execute(GameObject* g, F&& fn, const char* what) {
  if (!g || g->IsDestroyed()) return false;
  // Collected before any call, because a handler may add or remove components on this object.
  std::vector<I*> handlers;
  for (auto& c : g->Components())
    if (!c->IsDestroyed() && c->IsActiveAndEnabled())
      if (auto* h = dynamic_cast<I*>(c.get())) handlers.push_back(h);
  for (I* h : handlers) World::Guard(what, [&] { fn(*h); });
  return !handlers.empty();
}

// Calls the nearest handling object and stops there; its parents do not get the event. The object
// is returned so that PointerDown can remember it as the press.
template <typename I, typename F>
GameObject* ExecuteHierarchy(GameObject* start, F&& fn, const char* what) {
  GameObject* g = FindHandler<I>(start);
  if (g) Execute<I>(g, fn, what);
  return g;
}

// A null `of` gives false, so when the pointer leaves for nothing, UpdateHover exits the whole old
// chain.
bool IsAncestorOrSelf(const GameObject* a, const GameObject* of) {
  for (const GameObject* g = of; g; g = g->Parent())
    if (g == a) return true;
  return false;
}

}  // namespace

EventSystem* EventSystem::Of(const World& world) { return world.GetSystem<EventSystem>(); }

EventSystem::PointerState& EventSystem::State(int pointerId) {
  auto [it, inserted] = m_Pointers.try_emplace(pointerId);
  if (inserted) it->second.data.pointerId = pointerId;
  return it->second;
}

// The deltas are taken before the stored positions are overwritten. Canvas values use the default
// 720x1280 reference, not that of the canvas under the pointer.
void EventSystem::UpdatePosition(PointerState& s, Vector2 screen) {
  CanvasMapping m = CanvasMapping::Current();
  Vector2 canvas = m.ScreenToCanvas(screen);
  s.data.delta = screen - s.data.position;
  s.data.canvasDelta = canvas - s.data.canvasPosition;
  s.data.position = screen;
  s.data.canvasPosition = canvas;
}

// Moving from C (inside B inside A) to D (inside A) exits C, then B, and enters D. A holds both,
// so it gets neither call.
void EventSystem::UpdateHover(PointerState& s, GameObject* hit) {
  GameObject* old = s.data.pointerEnter;
  if (old == hit) return;
  // Exit the old chain up to the first object shared with the new one; enter the new chain likewise.
  for (GameObject* g = old; g && !IsAncestorOrSelf(g, hit); g = g->Parent())
    Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(s.data); }, "OnPointerExit");
  // Changed between the two passes: exit handlers still see the old object, enter handlers the new
  // one.
  s.data.pointerEnter = hit;
  // The chain is listed before any call, so an enter handler that changes the hierarchy does not
  // alter the walk.
  std::vector<GameObject*> enter;
  for (GameObject* g = hit; g && !IsAncestorOrSelf(g, old); g = g->Parent()) enter.push_back(g);
  for (GameObject* g : enter)
    Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(s.data); }, "OnPointerEnter");
}

// Collects the UI anew on each call, so the hit matches the present layout. Null means nothing was
// hit.
GameObject* EventSystem::RaycastObject(const World& world, Vector2 screen) const {
  std::vector<UIElement> elements = CollectUI(world);
  const UIElement* e = RaycastUI(elements, screen);
  return e ? e->object : nullptr;
}

void EventSystem::PointerDown(World& world, int pointerId, Vector2 screen) {
  PointerState& s = State(pointerId);
  if (s.pressed) PointerUp(world, pointerId, s.data.position);  // a lost release
  UpdatePosition(s, screen);
  // Landing somewhere new is not movement, so the jump from the last known position is dropped.
  s.data.delta = Vector2(0.0f);
  s.data.canvasDelta = Vector2(0.0f);
  // The position is still tracked while disabled, but no press begins.
  if (!m_Enabled) return;
  GameObject* hit = RaycastObject(world, screen);
  UpdateHover(s, hit);

  PointerEventData& d = s.data;
  s.pressed = true;
  d.pressPosition = screen;
  d.canvasPressPosition = d.canvasPosition;
  d.eligibleForClick = true;
  d.dragging = false;
  d.used = false;
  d.pressTime = world.GetTime().realtimeSinceStartup;
  d.rawPointerPress = hit;
  // The drag target is looked up apart from the press, so a child can take the press while an
  // ancestor takes the drag.
  d.pointerDrag = FindHandler<IDragHandler>(hit);
  GameObject* press =
      ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); }, "OnPointerDown");
  // Without a pointer-down handler, the nearest click handler becomes the press, so PointerUp has
  // something to compare with.
  if (!press) press = FindHandler<IPointerClickHandler>(hit);
  d.pointerPress = press;
}

void EventSystem::PointerMove(World& world, int pointerId, Vector2 screen) {
  PointerState& s = State(pointerId);
  UpdatePosition(s, screen);
  if (!m_Enabled) return;
  PointerEventData& d = s.data;
  UpdateHover(s, RaycastObject(world, screen));
  if (!s.pressed || !d.pointerDrag) return;
  // Distance is measured from the press point, not the last move, so slow movement still adds up.
  // Canvas units keep the threshold proportional to the game area's width.
  if (!d.dragging && glm::length(d.canvasPosition - d.canvasPressPosition) >= m_DragThreshold) {
    d.dragging = true;
    // Once a drag begins, the release no longer counts as a click, even over the same object.
    d.eligibleForClick = false;
    // The drag belongs to the drag handler: whoever took the press lets go now.
    if (d.pointerPress && d.pointerPress != d.pointerDrag) {
      Execute<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); }, "OnPointerUp");
      d.pointerPress = nullptr;
      d.rawPointerPress = nullptr;
    }
    Execute<IBeginDragHandler>(d.pointerDrag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); }, "OnBeginDrag");
  }
  // Tested again because OnBeginDrag may have led to the target being destroyed, which clears
  // these fields.
  if (d.dragging && d.pointerDrag)
    Execute<IDragHandler>(d.pointerDrag, [&](IDragHandler& h) { h.OnDrag(d); }, "OnDrag");
}

void EventSystem::PointerUp(World& world, int pointerId, Vector2 screen) {
  PointerState& s = State(pointerId);
  UpdatePosition(s, screen);
  PointerEventData& d = s.data;
  if (s.pressed) {
    // Cleared before any handler runs, so a release triggered from inside one is not delivered
    // twice.
    s.pressed = false;
    // While disabled there is no raycast and so no click, but the up and end-drag calls still go
    // out and handlers are not left pressed.
    GameObject* over = m_Enabled ? RaycastObject(world, screen) : nullptr;
    if (d.pointerPress)
      Execute<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); }, "OnPointerUp");
    GameObject* clickHandler = FindHandler<IPointerClickHandler>(over);
    // A click needs the release to resolve to the object that took the press. Pressing one button
    // and letting go over another clicks neither.
    if (d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick) {
      ++d.clickCount;
      Execute<IPointerClickHandler>(d.pointerPress, [&](IPointerClickHandler& h) { h.OnPointerClick(d); },
                                    "OnPointerClick");
    }
    if (d.pointerDrag && d.dragging)
      Execute<IEndDragHandler>(d.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(d); }, "OnEndDrag");
  }
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
  // A lifted finger hovers nothing.
  UpdateHover(s, nullptr);
}

// Ends the press without a click and without a raycast; up and end-drag handlers still run so they
// can reset. An unknown pointer is ignored, not created.
void EventSystem::PointerCancel(World&, int pointerId) {
  auto it = m_Pointers.find(pointerId);
  if (it == m_Pointers.end()) return;
  PointerState& s = it->second;
  PointerEventData& d = s.data;
  if (s.pressed) {
    s.pressed = false;
    if (d.pointerPress)
      Execute<IPointerUpHandler>(d.pointerPress, [&](IPointerUpHandler& h) { h.OnPointerUp(d); }, "OnPointerUp");
    if (d.pointerDrag && d.dragging)
      Execute<IEndDragHandler>(d.pointerDrag, [&](IEndDragHandler& h) { h.OnEndDrag(d); }, "OnEndDrag");
  }
  d.pointerPress = d.rawPointerPress = d.pointerDrag = nullptr;
  d.dragging = false;
  d.eligibleForClick = false;
  UpdateHover(s, nullptr);
}

// False after a release too, because PointerUp clears the hover.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = m_Pointers.find(pointerId);
  return it != m_Pointers.end() && it->second.data.pointerEnter != nullptr;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
  auto it = m_Pointers.find(pointerId);
  return it == m_Pointers.end() ? nullptr : &it->second.data;
}

// Clears the references without any exit, up or end-drag calls. The press may go on with its other
// targets: losing pointerPress drops the click, while losing pointerDrag also ends the drag.
void EventSystem::OnObjectDestroyed(World&, GameObject& object) {
  for (auto& [id, s] : m_Pointers) {
    PointerEventData& d = s.data;
    if (d.pointerEnter == &object) d.pointerEnter = nullptr;
    if (d.pointerPress == &object) d.pointerPress = nullptr;
    if (d.rawPointerPress == &object) d.rawPointerPress = nullptr;
    if (d.pointerDrag == &object) {
      d.pointerDrag = nullptr;
      d.dragging = false;
    }
  }
}

}  // namespace engine
