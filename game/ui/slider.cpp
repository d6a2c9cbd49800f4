/*
 * Keeps a number within two bounds and mirrors its position between them as the fill of an image.
 * SetValue is the path that notifies listeners; SetRange and loading adjust the value silently.
 */
#include "game/ui/slider.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/image.h"

namespace Quellar {

void Slider::SetValue(float value) {
  float v = std::clamp(value, m_Min, m_Max);
  // Compared after clamping, so pushing further past a bound already reached neither redraws nor
  // notifies.
  if (v == m_Value) return;
  m_Value = v;
  ShowFill();
  onValueChanged.Invoke(GetGameObject(), engine::detail::ToLogText(v), v);
}

// Accepts the bounds in either order: (10, 2) becomes 2 to 10.
void Slider::SetRange(float minValue, float maxValue) {
  m_Min = std::min(minValue, maxValue);
  m_Max = std::max(minValue, maxValue);
  m_Value = std::clamp(m_Value, m_Min, m_Max);
  ShowFill();
}

// Equal bounds give 0 instead of a division by zero.
float Slider::NormalizedValue() const { return m_Max > m_Min ? (m_Value - m_Min) / (m_Max - m_Min) : 0.0f; }

void Slider::ShowFill() {
  if (auto* image = GetGameObject() ? GetGameObject()->GetComponent<engine::Image>() : nullptr)
    image->SetFillAmount(NormalizedValue());
}

void Slider::Deserialize(const nlohmann::json& data) {
  SetRange(engine::json::Float(data, "minValue", m_Min), engine::json::Float(data, "maxValue", m_Max));
  // The range is set first because the loaded value is clamped to it.
  m_Value = std::clamp(engine::json::Float(data, "value", m_Value), m_Min, m_Max);
  if (data.contains("onValueChanged")) onValueChanged.persistentCalls.Deserialize(data["onValueChanged"]);
}

}  // namespace Quellar
