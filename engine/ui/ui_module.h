#pragma once
// Installs the engine systems behind widgets, input, animation and tweens on a world, in frame order:
// input (BeginFrame) -> UI routing -> animators and tweens (after the fixed steps, before LateUpdate).
// Safe to call twice. Call it when composing the world, never from inside a frame.
namespace engine {

class World;
void InstallUIModule(World& world);

}  // namespace engine
