#pragma once
// Sets an object's rotation along a curve from the moment it appears.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/effects/animation_curve.h"

namespace Quellar {

class GlimoRotateOverLifetime : public engine::Component {
 public:
  AnimationCurve rotateCurve;
  bool isLocal = true;
  engine::Vector3 rotateSpeed{0.0f};
  float time = 0.0f;
  double _sleepTime = 0.0;

  void OnEnable() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
