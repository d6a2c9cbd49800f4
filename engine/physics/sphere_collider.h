#pragma once
// A sphere; its radius grows with the largest axis of the transform's scale.
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  float Radius() const { return m_Radius; }
  void SetRadius(float radius);

  /// Keys: those of Collider, plus "radius".
  void Deserialize(const nlohmann::json& data) override;
  detail::ShapeBuild BuildShape(const Vector3& scale) const override;

 private:
  float m_Radius = 0.5f;
};

}  // namespace engine
