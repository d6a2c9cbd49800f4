#pragma once
// Applies the queued input at the start of every frame and hands pointer events to the world's EventSystem
// (UI routing). Added to the world before the other systems so input is known when the frame's Update runs.
#include "engine/core/world.h"

namespace engine {

class InputSystem final : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Input; }
  void BeginFrame(World& world) override;
};

}  // namespace engine
