#pragma once
// The 32 physics and render layers, named. Content may name its own layers.
#include <array>
#include <string>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  /// -1 when no layer has this name.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  static void SetName(int layer, const std::string& name);
};

}  // namespace engine
