#pragma once
// Scene-wide look: ambient light, fog and the sky gradient that skybox cameras clear to.
// The first active one in the world wins; without one the defaults below are used.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct EnvironmentLook {
  Vector4 ambient{0.35f, 0.38f, 0.45f, 1.0f};
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Vector4 fogColor{0.75f, 0.82f, 0.9f, 1.0f};
  float fogStart = 50.0f;
  float fogEnd = 300.0f;
  float fogDensity = 0.01f;
  Vector4 skyTop{0.24f, 0.45f, 0.85f, 1.0f};
  Vector4 skyHorizon{0.75f, 0.86f, 0.96f, 1.0f};
  Vector4 skyBottom{0.55f, 0.6f, 0.65f, 1.0f};

  /// 1 = no fog, 0 = all fog, at `distance` from the eye.
  float FogFactor(float distance) const;
  /// Sky colour for a view direction's height (-1 straight down .. 1 straight up).
  Vector4 SkyColor(float directionY) const;
};

class RenderSettings : public Component {
 public:
  EnvironmentLook look;
  /// The look of the world: the first active RenderSettings, else the defaults.
  static EnvironmentLook Current(const World& world);
  /// Content: "ambient", "fog", "fogMode", "fogColor", "fogStart", "fogEnd", "fogDensity",
  /// "skyTop", "skyHorizon", "skyBottom".
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
