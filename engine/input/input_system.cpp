/*
 * Advances the input state by one frame, then replays the returned pointer events, in order, to
 * the world's EventSystem.
 */
#include "engine/input/input_system.h"

#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace engine {

void InputSystem::BeginFrame(World& world) {
  std::vector<InputEvent> events = Input::BeginFrame();
  EventSystem* es = EventSystem::Of(world);
  // The state is already applied here, so input queries work in a world without an EventSystem
  // too.
  if (!es) return;
  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEvent::Type::PointerDown: es->PointerDown(world, e.pointerId, e.position); break;
      case InputEvent::Type::PointerMove: es->PointerMove(world, e.pointerId, e.position); break;
      case InputEvent::Type::PointerUp: es->PointerUp(world, e.pointerId, e.position); break;
      case InputEvent::Type::PointerCancel: es->PointerCancel(world, e.pointerId); break;
      default: break;
    }
  }
}

}  // namespace engine
