/*
 * Computes fog and sky colour from a look, and picks which look applies to a world. Components
 * join the world's registry while enabled, and Current() returns a copy of the first active one's
 * look, or the defaults. Deserialize() overwrites just the values that the content supplies.
 */
#include "engine/render/render_settings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_registry.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

float EnvironmentLook::FogFactor(float d) const {
  if (!fog) return 1.0f;
  switch (fogMode) {
    case FogMode::Linear:
      // With start 50 and end 300, distance 175 gives (300 - 175) / 250 = 0.5. When the end is not
      // beyond the start, a hard step at fogStart replaces the ramp and avoids dividing by zero.
      return fogEnd <= fogStart ? (d < fogStart ? 1.0f : 0.0f) : math::Clamp01((fogEnd - d) / (fogEnd - fogStart));
    case FogMode::Exponential:
      return math::Clamp01(std::exp(-fogDensity * d));
    case FogMode::ExponentialSquared:
      // Squaring keeps near objects clearer: with density 0.01, distance 50 gives about 0.78 here
      // against 0.61 for Exponential, and both meet at 0.37 at distance 100.
      return math::Clamp01(std::exp(-(fogDensity * d) * (fogDensity * d)));
  }
  return 1.0f;
}

Vector4 EnvironmentLook::SkyColor(float y) const {
  y = math::Clamp(y, -1.0f, 1.0f);
  // A soft horizon band: the gradient bends with sqrt so most of the sky reads as sky.
  if (y >= 0) return glm::mix(skyHorizon, skyTop, std::sqrt(y));
  // The negated y keeps the root real: y = -0.25 mixes halfway towards skyBottom.
  return glm::mix(skyHorizon, skyBottom, std::sqrt(-y));
}

void RenderSettings::OnEnable() { RenderRegistry::Of(*GetWorld())->Add(this); }

void RenderSettings::OnDisable() {
  // Find() rather than Of(), so that leaving never creates a registry.
  if (auto* r = RenderRegistry::Find(*GetWorld())) r->Remove(this);
}

EnvironmentLook RenderSettings::Current(const World& world) {
  if (auto* registry = RenderRegistry::Find(world))
    for (RenderSettings* r : registry->Settings())
      if (r->IsActiveAndEnabled()) return r->look;
  return EnvironmentLook();
}

void RenderSettings::Deserialize(const nlohmann::json& d) {
  look.ambient = json::Color(d, "ambient", look.ambient);
  look.fog = json::Bool(d, "fog", look.fog);
  // An absent mode reads as empty and silently keeps the current one; an unknown name also keeps
  // it but logs an error.
  std::string mode = json::String(d, "fogMode", "");
  if (mode == "Linear") look.fogMode = FogMode::Linear;
  else if (mode == "Exponential") look.fogMode = FogMode::Exponential;
  else if (mode == "ExponentialSquared") look.fogMode = FogMode::ExponentialSquared;
  else if (!mode.empty()) Log::Error("Unknown fogMode '{0}'.", mode);
  look.fogColor = json::Color(d, "fogColor", look.fogColor);
  look.fogStart = json::Float(d, "fogStart", look.fogStart);
  look.fogEnd = json::Float(d, "fogEnd", look.fogEnd);
  look.fogDensity = json::Float(d, "fogDensity", look.fogDensity);
  look.skyTop = json::Color(d, "skyTop", look.skyTop);
  look.skyHorizon = json::Color(d, "skyHorizon", look.skyHorizon);
  look.skyBottom = json::Color(d, "skyBottom", look.skyBottom);
}

}  // namespace engine
