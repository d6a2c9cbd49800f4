#pragma once
// Base of the collision shapes on an object. A collider moves with the nearest rigid body on its
// object or an ancestor; without one it is static. A trigger reports overlaps and blocks nothing.
// Sizes follow the transform's scale.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsSystem;
class Rigidbody;

namespace detail {
struct ShapeBuild;
}

/// Surface properties of a collider; `name` is what ground materials match ("Sand").
struct PhysicsMaterial {
  std::string name;
  float friction = 0.6f;
  float bounciness = 0.0f;
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool IsTrigger() const { return m_IsTrigger; }
  void SetIsTrigger(bool trigger);
  const PhysicsMaterial& Material() const { return m_Material; }
  void SetMaterial(const PhysicsMaterial& material);
  /// Offset of the shape in the object's local space.
  const Vector3& Center() const { return m_Center; }
  void SetCenter(const Vector3& center);
  /// The rigid body this collider moves with, or null when it is static.
  Rigidbody* AttachedRigidbody() const;
  /// Creation order; physics reports are ordered by it so that runs repeat exactly.
  uint64_t SerialId() const { return m_SerialId; }

  /// Keys: "isTrigger", "center", "material" (a name, or {"name", "friction", "bounciness"}).
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The Bullet shape for the object's world scale (engine use).
  virtual detail::ShapeBuild BuildShape(const Vector3& scale) const = 0;
  /// False for triangle meshes, which can only be static.
  virtual bool IsConvex() const { return true; }

 protected:
  /// The shape's parameters changed: rebuild it before the next step.
  void ShapeChanged();

 private:
  friend class PhysicsSystem;
  bool m_IsTrigger = false;
  PhysicsMaterial m_Material;
  Vector3 m_Center{0.0f};
  uint64_t m_SerialId;
  PhysicsSystem* m_System = nullptr;     // where it is registered
  Rigidbody* m_Attached = nullptr;       // resolved by the system
};

}  // namespace engine
