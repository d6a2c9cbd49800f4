/*
 * Answers which device model the game runs on and keeps the current quality level. The model is
 * probed once per process, but an override is looked at on each call, so it can be set or cleared
 * later.
 */
#include "engine/core/device.h"

#include <fstream>

namespace engine {
namespace {
std::string& ModelOverride() {
  static std::string s;
  return s;
}
int g_Quality = 3;
}  // namespace

std::string Device::Model() {
  // An empty override counts as none, so setting "" brings the probed name back.
  if (!ModelOverride().empty()) return ModelOverride();
  static const std::string probed = [] {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    if (in) std::getline(in, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name.empty() ? std::string("PC") : name;
  }();
  return probed;
}

void Device::SetModelForTests(const std::string& model) { ModelOverride() = model; }

const std::vector<std::string>& QualitySettings::Names() {
  static const std::vector<std::string> names = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  return names;
}

int QualitySettings::GetQualityLevel() { return g_Quality; }

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  // The level is an index into Names(), so 9 becomes 5 and -1 becomes 0.
  int last = static_cast<int>(Names().size()) - 1;
  g_Quality = index < 0 ? 0 : (index > last ? last : index);
}

}  // namespace engine
