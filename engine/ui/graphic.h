#pragma once
// Base of drawable widgets (Image, Text). Holds the colour and whether pointer input can hit it.
// Selectables (buttons, toggles) tint a graphic by state: the renderer draws Color() x StateTint().
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/screen.h"

namespace engine {

class Graphic : public Component {
 public:
  /// RGBA, 0..1.
  const Vector4& Color() const { return m_Color; }
  void SetColor(const Vector4& c) { m_Color = c; }
  void SetAlpha(float a) { m_Color.a = a; }
  /// Can be hit by pointer input.
  bool RaycastTarget() const { return m_RaycastTarget; }
  void SetRaycastTarget(bool v) { m_RaycastTarget = v; }
  /// Colour multiplier set by a selectable's state (white otherwise).
  const Vector4& StateTint() const { return m_StateTint; }
  void SetStateTint(const Vector4& c) { m_StateTint = c; }
  /// Colour the renderer uses before group alpha: Color() * StateTint().
  Vector4 DrawColor() const { return m_Color * m_StateTint; }

  /// Whether a point of the widget's own space (relative to its pivot) hits it. The rectangle by default.
  virtual bool HitTest(Vector2 localPoint, const Rect& localRect) const { return localRect.Contains(localPoint); }

  void Deserialize(const nlohmann::json& data) override;

 protected:
  Vector4 m_Color{1.0f};
  Vector4 m_StateTint{1.0f};
  bool m_RaycastTarget = true;
};

}  // namespace engine
