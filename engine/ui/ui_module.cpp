/*
 * Adds the input, event, animation and tween systems to a world, each only if the world has none
 * of that type yet, so a system installed earlier is kept with its state.
 */
#include "engine/ui/ui_module.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/event_system.h"

namespace engine {

void InstallUIModule(World& world) {
  if (!world.GetSystem<InputSystem>()) world.AddSystem(std::make_unique<InputSystem>());
  if (!world.GetSystem<EventSystem>()) world.AddSystem(std::make_unique<EventSystem>());
  if (!world.GetSystem<AnimationSystem>()) world.AddSystem(std::make_unique<AnimationSystem>());
  if (!world.GetSystem<TweenSystem>()) world.AddSystem(std::make_unique<TweenSystem>());
}

}  // namespace engine
