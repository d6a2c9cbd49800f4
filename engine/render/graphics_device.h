#pragma once
// What the graphics device can do. The null device (headless) claims the features the game asks
// about, so that game logic takes the same paths with and without a window; it just draws nothing.
#include <string>

namespace engine {

class GraphicsDevice {
 public:
  static bool SupportsImageEffects();
  static bool IsNull();
  static const std::string& Name();
  /// True when the device draws on the CPU (Mesa's llvmpipe, softpipe or swrast), by its name.
  static bool IsSoftwareRenderer();
  /// Set by the GPU back-end when it starts and ends.
  static void Set(bool isNull, bool supportsImageEffects, std::string name);
};

}  // namespace engine
