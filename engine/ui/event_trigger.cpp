/*
 * Loads the callbacks that content data attaches to an object's six pointer events; an event whose
 * key is absent keeps the persistent calls it already has.
 */
#include "engine/ui/event_trigger.h"

#include <nlohmann/json.hpp>

#include "engine/scene/component_registry.h"

namespace engine {

void EventTrigger::Deserialize(const nlohmann::json& j) {
  auto read = [&](const char* key, UIEvent<PointerEventData&>& e) {
    if (j.contains(key)) e.persistentCalls.Deserialize(j[key]);
  };
  read("onPointerDown", onPointerDown);
  read("onPointerUp", onPointerUp);
  read("onPointerClick", onPointerClick);
  read("onBeginDrag", onBeginDrag);
  read("onDrag", onDrag);
  read("onEndDrag", onEndDrag);
}

}  // namespace engine
