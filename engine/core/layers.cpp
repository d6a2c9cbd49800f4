/*
 * Looks up and changes layer names in one table shared by the whole process, so a name stored by
 * SetName is what both lookups see from then on.
 */
#include "engine/core/layers.h"

namespace engine {
namespace {
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(const std::string& name) {
  // Unnamed slots hold empty strings, so without this test an empty name would match slot 3 of the
  // defaults.
  if (name.empty()) return -1;
  auto& n = Names();
  for (int i = 0; i < kCount; ++i)
    if (n[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return Names()[static_cast<size_t>(layer)];
}

void Layers::SetName(int layer, const std::string& name) {
  if (layer < 0 || layer >= kCount) return;
  Names()[static_cast<size_t>(layer)] = name;
}

}  // namespace engine
