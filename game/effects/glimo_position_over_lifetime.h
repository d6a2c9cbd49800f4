#pragma once
// Moves an effect along a curve over its lifetime, then switches it off; with no lifetime it drifts.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/effects/animation_curve.h"

namespace Quellar {

class GlimoPositionOverLifetime : public engine::Component {
 public:
  float time = 1.0f;
  AnimationCurve positionCurve;
  bool isLocal = true;
  engine::Vector3 value{0.0f};
  double _sleepTime = 0.0;
  float _tempTime = 0.0f;

  void OnEnable() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  bool m_Warned = false;
};

}  // namespace Quellar
