#pragma once
// Plays the main camera's radial blur once, centred on this object, with strength and width curves.
#include "engine/core/component.h"
#include "game/effects/animation_curve.h"

namespace Quellar {

class GlimoRadialBlur;

class GlimoRadialBlurControl : public engine::Component {
 public:
  int iteration = 1;
  AnimationCurve blurStrengthCurve;
  AnimationCurve blurWidthCurve;
  float strength = 500.0f;
  float width = 0.5f;
  float timeStart = 0.0f;
  float duration = 1.0f;
  GlimoRadialBlur* _radialBlur = nullptr;

  void OnEnable() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  engine::Routine Play();
};

}  // namespace Quellar
