#pragma once
// A value between a minimum and a maximum shown as the fill of an image on the same object (or none).
// Changing the value notifies onValueChanged.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/ui/ui_event.h"

namespace Quellar {

class Slider : public engine::Component {
 public:
  engine::UIEvent<float> onValueChanged;

  float Value() const { return m_Value; }
  /// Clamped to [MinValue, MaxValue]; notifies when it changed.
  void SetValue(float value);
  float MinValue() const { return m_Min; }
  float MaxValue() const { return m_Max; }
  void SetRange(float minValue, float maxValue);
  /// Value mapped to 0..1.
  float NormalizedValue() const;

  void Awake() override { ShowFill(); }
  void Deserialize(const nlohmann::json& data) override;

 private:
  void ShowFill();
  float m_Min = 0.0f;
  float m_Max = 1.0f;
  float m_Value = 0.0f;
};

}  // namespace Quellar
