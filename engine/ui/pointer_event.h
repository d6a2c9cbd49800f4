#pragma once
// Pointer events routed to widgets. A component receives an event by deriving from the handler interface
// (besides Component); the EventSystem sends each event to the nearest object, from the hit widget upwards,
// that has an active, enabled component implementing it.
#include "engine/core/math.h"

namespace engine {

class GameObject;

/// State of one pointer while it is pressed or hovering. Owned by the EventSystem; valid during the call.
struct PointerEventData {
  int pointerId = 0;
  Vector2 position{0.0f};        ///< screen pixels, origin top-left
  Vector2 delta{0.0f};           ///< screen pixels since the previous event of this pointer
  Vector2 pressPosition{0.0f};   ///< screen pixels where the press began
  /// The same in canvas units of the reference resolution (y up): resolution independent distances.
  Vector2 canvasPosition{0.0f};
  Vector2 canvasDelta{0.0f};
  Vector2 canvasPressPosition{0.0f};
  GameObject* pointerEnter = nullptr;    ///< object the pointer is over (the hit widget)
  GameObject* pointerPress = nullptr;    ///< object that took the press (down or click handler)
  GameObject* rawPointerPress = nullptr; ///< widget hit by the press
  GameObject* pointerDrag = nullptr;     ///< object that takes the drag
  bool dragging = false;
  bool eligibleForClick = false;
  double pressTime = 0.0;                ///< real time of the press
  int clickCount = 0;
  bool used = false;                     ///< a handler may mark the event as used
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
/// Press and release over the same object, with no drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

}  // namespace engine
