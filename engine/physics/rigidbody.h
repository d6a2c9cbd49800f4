#pragma once
// A simulated body: the colliders on its object and its children (down to the next rigid body)
// move with it. Drag works as v *= 1 - drag * dt per fixed step (never below zero).
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/native_object.h"

class btRigidBody;
class btCompoundShape;
class btCollisionShape;

namespace engine {

class PhysicsSystem;

/// Freeze flags (combine with |).
enum RigidbodyConstraints : uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

enum class CollisionDetectionMode { Discrete, Continuous };
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  float Mass() const { return m_Mass; }
  void SetMass(float mass);
  float Drag() const { return m_Drag; }
  void SetDrag(float drag) { m_Drag = drag < 0 ? 0 : drag; }
  float AngularDrag() const { return m_AngularDrag; }
  void SetAngularDrag(float drag) { m_AngularDrag = drag < 0 ? 0 : drag; }
  bool UseGravity() const { return m_UseGravity; }
  void SetUseGravity(bool use);
  bool IsKinematic() const { return m_IsKinematic; }
  void SetIsKinematic(bool kinematic);

  /// Velocity of the centre of mass, units per second.
  Vector3 Velocity() const;
  void SetVelocity(const Vector3& velocity);
  /// Radians per second, world axes.
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& velocity);
  /// Radians per second; the spin is clamped to it on every step.
  float MaxAngularVelocity() const { return m_MaxAngularVelocity; }
  void SetMaxAngularVelocity(float v);
  /// Fastest speed at which contacts push overlapping bodies apart.
  float MaxDepenetrationVelocity() const { return m_MaxDepenetrationVelocity; }
  void SetMaxDepenetrationVelocity(float v);
  uint32_t Constraints() const { return m_Constraints; }
  void SetConstraints(uint32_t constraints);
  CollisionDetectionMode DetectionMode() const { return m_DetectionMode; }
  void SetDetectionMode(CollisionDetectionMode mode) { m_DetectionMode = mode; }

  /// Local-space centre of mass; computed from the colliders unless set.
  Vector3 CenterOfMass() const { return m_CenterOfMass; }
  void SetCenterOfMass(const Vector3& local);
  void ResetCenterOfMass();
  Vector3 WorldCenterOfMass() const;
  /// World velocity of a point that moves with the body.
  Vector3 GetPointVelocity(const Vector3& worldPoint) const;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  /// Added to a running physics world.
  bool InSimulation() const { return m_InWorld; }
  /// Where the centre of mass sits from the object's origin, in the body's axes (engine use).
  Vector3 CenterOfMassOffset() const { return m_ComScaled; }
  /// The Bullet body (vehicles); it lives as long as this component.
  btRigidBody* NativeBody() const { return m_Body.get(); }

  /// Keys: "mass", "drag", "angularDrag", "useGravity", "isKinematic", "maxAngularVelocity",
  /// "maxDepenetrationVelocity", "freezeRotation", "constraints" (list of flag names),
  /// "collisionDetection" ("Discrete"/"Continuous"), "centerOfMass", "velocity".
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsSystem;
  void ApplyMassProps();
  void ApplyFactors();

  float m_Mass = 1.0f;
  float m_Drag = 0.0f;
  float m_AngularDrag = 0.05f;
  bool m_UseGravity = true;
  bool m_IsKinematic = false;
  float m_MaxAngularVelocity = 7.0f;
  float m_MaxDepenetrationVelocity = std::numeric_limits<float>::infinity();
  uint32_t m_Constraints = kConstraintsNone;
  CollisionDetectionMode m_DetectionMode = CollisionDetectionMode::Discrete;
  Vector3 m_CenterOfMass{0.0f};
  bool m_CenterOfMassSet = false;
  Vector3 m_ComScaled{0.0f};      // centre of mass in world-scaled local units (body frame offset)
  Vector3 m_LocalInertia{0.1f};   // per unit of mass
  bool m_HasShape = false;

  std::unique_ptr<btCompoundShape> m_Shape;
  std::unique_ptr<btCollisionShape> m_EmptyShape;  // while no collider is attached
  std::unique_ptr<btRigidBody> m_Body;
  detail::NativeObject m_Native;
  PhysicsSystem* m_System = nullptr;
  bool m_InWorld = false;
};

}  // namespace engine
