#pragma once
// Lights: one directional sun and a few point lights are drawn; the rest are ignored by distance.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class World;

enum class LightType { Directional, Point };

class Light : public Component {
 public:
  LightType Type() const { return m_Type; }
  void SetType(LightType t) { m_Type = t; }
  Vector4 Color() const { return m_Color; }
  void SetColor(const Vector4& c) { m_Color = c; }
  float Intensity() const { return m_Intensity; }
  void SetIntensity(float v) { m_Intensity = v < 0 ? 0 : v; }
  /// Reach of a point light in units.
  float Range() const { return m_Range; }
  void SetRange(float v) { m_Range = v < 0 ? 0 : v; }
  uint32_t CullingMask() const { return m_CullingMask; }

  /// Active, enabled lights of the world.
  static std::vector<Light*> AllLights(const World& world);

  /// Content: "lightType" ("Directional" or "Point"), "color", "intensity", "range".
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  LightType m_Type = LightType::Point;
  Vector4 m_Color{1.0f};
  float m_Intensity = 1.0f;
  float m_Range = 10.0f;
  uint32_t m_CullingMask = 0xFFFFFFFFu;
};

}  // namespace engine
