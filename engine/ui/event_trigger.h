#pragma once
// Forwards pointer events of its object to callbacks, so game code can make any widget a touch area
// (a press-and-drag steering pad, a start area) without a component of its own.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  UIEvent<PointerEventData&> onPointerDown;
  UIEvent<PointerEventData&> onPointerUp;
  UIEvent<PointerEventData&> onPointerClick;
  UIEvent<PointerEventData&> onBeginDrag;
  UIEvent<PointerEventData&> onDrag;
  UIEvent<PointerEventData&> onEndDrag;

  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(GetGameObject(), {}, e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(GetGameObject(), {}, e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(GetGameObject(), {}, e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(GetGameObject(), {}, e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(GetGameObject(), {}, e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(GetGameObject(), {}, e); }
  /// Persistent calls by event name: "onPointerDown": [{"method": ...}], ...
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace engine
