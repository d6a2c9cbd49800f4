/*
 * Wraps one Bullet rigid body as a scene component: setters keep the engine's values in members,
 * while forces and velocities go straight to the body. Enabling registers the component with its
 * world's physics system; disabling or destroying it unregisters. Switching between kinematic and
 * dynamic, or moving the centre of mass, also marks the body dirty in that system. The solver
 * reads the spin and push-out limits from m_Native through the body's user pointer, so their
 * setters update both copies.
 */
#include "engine/physics/rigidbody.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

using detail::ToBt;
using detail::ToGlm;

// The body starts on the empty shape and without a motion state, so Bullet has no callback through
// which to report its pose.
Rigidbody::Rigidbody()
    : m_Shape(std::make_unique<btCompoundShape>()), m_EmptyShape(std::make_unique<btEmptyShape>()) {
  btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_EmptyShape.get(), ToBt(m_LocalInertia * m_Mass));
  info.m_linearDamping = 0;  // drag is applied by the physics system, the engine's way
  info.m_angularDamping = 0;
  m_Body = std::make_unique<btRigidBody>(info);
  // PairAllowed compares owner pointers to keep parts of one body apart. Bullet stores only the
  // address of m_Native, so it must not move while the body exists.
  m_Native.body = this;
  m_Native.owner = this;
  m_Native.dynamic = true;
  m_Body->setUserPointer(&m_Native);
}

// Runs before the members are destroyed, so the Bullet body and its shapes still exist during
// Unregister.
Rigidbody::~Rigidbody() {
  if (m_System) m_System->Unregister(this);
}

void Rigidbody::SetMass(float mass) {
  // Bullet takes zero mass to mean immovable, so zero or negative input becomes 1e-7.
  m_Mass = std::max(mass, 1e-7f);
  ApplyMassProps();
}

void Rigidbody::SetUseGravity(bool use) {
  m_UseGravity = use;
  if (!use) m_Body->setGravity(btVector3(0, 0, 0));
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (m_IsKinematic == kinematic) return;
  m_IsKinematic = kinematic;
  m_Native.dynamic = !kinematic;
  ApplyMassProps();
  // The world files kinematic and dynamic bodies apart: re-add before the next step.
  if (m_System) m_System->MarkDirty(this);
}

// Sets the flags before the mass, because setMassProps itself adds Bullet's static flag for zero
// mass and removes it otherwise; writing the saved flags afterwards would undo that. Inertia
// scales with mass: 0.1 per unit at mass 2 gives 0.2.
void Rigidbody::ApplyMassProps() {
  btRigidBody& b = *m_Body;
  int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (m_IsKinematic) {
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setCollisionFlags(flags);
    b.setMassProps(m_Mass, ToBt(m_LocalInertia * m_Mass));
    // Plain setActivationState refuses to leave DISABLE_DEACTIVATION, so without the forced change
    // a body that was kinematic could never fall asleep.
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
  b.updateInertiaTensor();
}

void Rigidbody::ApplyFactors() {
  // A factor of 0 blocks a world axis and 1 leaves it free: kFreezePositionY alone gives a linear
  // factor of (1, 0, 1).
  uint32_t c = m_Constraints;
  m_Body->setLinearFactor(btVector3((c & kFreezePositionX) ? 0 : 1, (c & kFreezePositionY) ? 0 : 1,
                                    (c & kFreezePositionZ) ? 0 : 1));
  m_Body->setAngularFactor(btVector3((c & kFreezeRotationX) ? 0 : 1, (c & kFreezeRotationY) ? 0 : 1,
                                     (c & kFreezeRotationZ) ? 0 : 1));
}

Vector3 Rigidbody::Velocity() const { return ToGlm(m_Body->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& velocity) {
  if (m_IsKinematic) return;
  m_Body->setLinearVelocity(ToBt(velocity));
  m_Body->activate(true);
}

Vector3 Rigidbody::AngularVelocity() const { return ToGlm(m_Body->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  if (m_IsKinematic) return;
  Vector3 w = velocity;
  float len = math::Magnitude(w);
  // Shortens the vector but keeps its axis: with a limit of 7, (0, 14, 0) is scaled by 0.5 to (0,
  // 7, 0).
  if (len > m_MaxAngularVelocity && len > 0) w *= m_MaxAngularVelocity / len;
  m_Body->setAngularVelocity(ToBt(w));
  m_Body->activate(true);
}

void Rigidbody::SetMaxAngularVelocity(float v) {
  m_MaxAngularVelocity = std::max(0.0f, v);
  // ClampSpin reads this copy after each solve, so a lower limit slows a spinning body there, not
  // here.
  m_Native.maxAngularVelocity = m_MaxAngularVelocity;
}

void Rigidbody::SetMaxDepenetrationVelocity(float v) {
  m_MaxDepenetrationVelocity = std::max(0.0f, v);
  // LimitingSolver scales faster push-out down to this value; an infinite one turns the cap off.
  m_Native.maxDepenetrationVelocity = m_MaxDepenetrationVelocity;
}

void Rigidbody::SetConstraints(uint32_t constraints) {
  m_Constraints = constraints;
  ApplyFactors();
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
  m_CenterOfMass = local;
  m_CenterOfMassSet = true;
  if (m_System) m_System->MarkDirty(this);
}

void Rigidbody::ResetCenterOfMass() {
  m_CenterOfMassSet = false;
  if (m_System) m_System->MarkDirty(this);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  // In the world, Bullet's body origin is the centre of mass. Otherwise the transform gives it: a
  // set centre of (0, 1, 0) at scale 2, unrotated, at (5, 0, 0) yields (5, 2, 0). m_ComScaled
  // already includes the scale.
  if (m_InWorld) return ToGlm(m_Body->getCenterOfMassPosition());
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * (m_CenterOfMassSet ? m_CenterOfMass * t.LossyScale() : m_ComScaled);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
  return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (m_IsKinematic) return;
  btRigidBody& b = *m_Body;
  // Force and Acceleration build up until the step; the other two change velocity now. At mass 2,
  // a value of 4 adds 2 as an Impulse and 4 as a VelocityChange, which must apply the freeze
  // factor by hand.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: b.applyCentralForce(ToBt(force * m_Mass)); break;
    case ForceMode::Impulse: b.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + ToBt(force) * b.getLinearFactor()); break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (m_IsKinematic) return;
  btRigidBody& b = *m_Body;
  switch (mode) {
    case ForceMode::Force: b.applyTorque(ToBt(torque)); break;
    // Inverting the inverse inertia gives the world inertia, and inertia times angular
    // acceleration is the torque needed.
    case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * ToBt(torque)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      b.setAngularVelocity(b.getAngularVelocity() + ToBt(torque) * b.getAngularFactor());
      break;
  }
  b.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  if (m_IsKinematic) return;
  btRigidBody& b = *m_Body;
  // Bullet wants the arm from the centre of mass, in world axes, not the point itself.
  btVector3 rel = ToBt(worldPoint - WorldCenterOfMass());
  switch (mode) {
    case ForceMode::Force: b.applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: b.applyForce(ToBt(force * m_Mass), rel); break;
    case ForceMode::Impulse: b.applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(ToBt(force * m_Mass), rel); break;
  }
  b.activate(true);
}

bool Rigidbody::IsSleeping() const { return m_Body->getActivationState() == ISLAND_SLEEPING; }
void Rigidbody::WakeUp() { m_Body->activate(true); }
void Rigidbody::Sleep() {
  if (m_IsKinematic) return;
  m_Body->setLinearVelocity(btVector3(0, 0, 0));
  m_Body->setAngularVelocity(btVector3(0, 0, 0));
  m_Body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::Deserialize(const nlohmann::json& data) {
  // Only stored here; SetIsKinematic below passes it to Bullet.
  m_Mass = std::max(json::Float(data, "mass", m_Mass), 1e-7f);
  SetDrag(json::Float(data, "drag", m_Drag));
  SetAngularDrag(json::Float(data, "angularDrag", m_AngularDrag));
  m_UseGravity = json::Bool(data, "useGravity", m_UseGravity);
  SetMaxAngularVelocity(json::Float(data, "maxAngularVelocity", m_MaxAngularVelocity));
  if (data.contains("maxDepenetrationVelocity"))
    SetMaxDepenetrationVelocity(json::Float(data, "maxDepenetrationVelocity", m_MaxDepenetrationVelocity));
  uint32_t c = m_Constraints;
  if (json::Bool(data, "freezeRotation", false)) c |= kFreezeRotation;
  if (data.contains("constraints")) {
    const auto& list = data["constraints"];
    // A number replaces every flag, freezeRotation included, while a list adds to them; 112 (16 +
    // 32 + 64) freezes all rotation.
    if (list.is_number_unsigned()) c = list.get<uint32_t>();
    else if (list.is_array())
      for (const auto& n : list) {
        std::string name = n.is_string() ? n.get<std::string>() : std::string();
        static const std::pair<const char*, uint32_t> kNames[] = {
            {"FreezePositionX", kFreezePositionX}, {"FreezePositionY", kFreezePositionY},
            {"FreezePositionZ", kFreezePositionZ}, {"FreezeRotationX", kFreezeRotationX},
            {"FreezeRotationY", kFreezeRotationY}, {"FreezeRotationZ", kFreezeRotationZ},
            {"FreezePosition", kFreezePosition},   {"FreezeRotation", kFreezeRotation}};
        bool known = false;
        for (auto& [key, bits] : kNames)
          if (name == key) {
            c |= bits;
            known = true;
          }
        if (!known) Log::Warning("Unknown rigid body constraint '{0}'.", name);
      }
  }
  SetConstraints(c);
  std::string mode = json::String(data, "collisionDetection", "");
  if (mode == "Continuous" || mode == "ContinuousDynamic" || mode == "ContinuousSpeculative")
    m_DetectionMode = CollisionDetectionMode::Continuous;
  else if (mode == "Discrete")
    m_DetectionMode = CollisionDetectionMode::Discrete;
  else if (!mode.empty())
    Log::Warning("Unknown collision detection mode '{0}'.", mode);
  if (data.contains("centerOfMass")) SetCenterOfMass(json::Vec3(data, "centerOfMass"));
  bool kinematic = json::Bool(data, "isKinematic", m_IsKinematic);
  m_IsKinematic = !kinematic;  // force the flags to be applied
  SetIsKinematic(kinematic);
  // Comes after the kinematic switch, since SetVelocity ignores a kinematic body.
  if (data.contains("velocity")) SetVelocity(json::Vec3(data, "velocity"));
}

void Rigidbody::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Of(GetWorld())) system->Register(this);
}

void Rigidbody::OnDisable() {
  if (m_System) m_System->Unregister(this);
}

}  // namespace engine
