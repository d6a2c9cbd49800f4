#pragma once
// Scrolls the main texture of every material of the object's renderer, steadily or along a curve.
#include "engine/core/component.h"
#include "game/effects/animation_curve.h"

namespace Quellar {

class GlimoUvAnimation : public engine::Component {
 public:
  float fTilingX = 1.0f, fTilingY = 1.0f;
  float fStartOffsetX = 0.0f, fStartOffsetY = 0.0f;
  float fScrollSpeedX = 0.0f, fScrollSpeedY = 0.0f;
  float fDurationTime = 0.0f;
  AnimationCurve scrollCurve;
  float offsetX = 0.0f, offsetY = 0.0f;

  /// While false the behaviour switches itself off at its next update; true switches it on again.
  bool isEnable() const { return m_IsEnable; }
  void SetisEnable(bool value);
  /// One update step.
  void UpdateFrame();

  void Awake() override;
  void Update() override { UpdateFrame(); }
  void Deserialize(const nlohmann::json& data) override;

 private:
  bool m_IsEnable = true;
  bool m_Warned = false;
};

}  // namespace Quellar
