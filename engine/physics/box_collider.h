#pragma once
// An oriented box: `size` in the object's local space, scaled by the transform.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  const Vector3& Size() const { return m_Size; }
  void SetSize(const Vector3& size);

  /// Keys: those of Collider, plus "size".
  void Deserialize(const nlohmann::json& data) override;
  detail::ShapeBuild BuildShape(const Vector3& scale) const override;

 private:
  Vector3 m_Size{1.0f};
};

}  // namespace engine
