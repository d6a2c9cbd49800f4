#pragma once
// Drives a point light's intensity and range along curves from the moment the effect appears.
#include "engine/core/component.h"
#include "game/effects/animation_curve.h"

namespace engine {
class Light;
}

namespace Quellar {

class GlimoPointLightControl : public engine::Component {
 public:
  bool useIntensityCurve = false;
  AnimationCurve lightIntensity;
  float maxIntensity = 1.0f;
  bool useLightRangeCurve = false;
  AnimationCurve lightRange;
  float maxRange = 10.0f;
  float times = 1.0f;
  double m_startTime = 0.0;
  engine::Light* targetLight = nullptr;

  void OnEnable() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
