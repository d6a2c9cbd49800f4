/*
 * Runs a wheeled car on Bullet's raycast vehicle, with the engine's own raycasts and assists
 * wrapped around Bullet's wheel solver. EnsureAction builds the vehicle once a simulated body and
 * wheels exist, and puts it in the physics system. In each physics step BeforeWheels turns inputs
 * and speed into steering, motor and brake values, Bullet casts the wheels and applies their
 * forces, then AfterWheels copies the results into m_States and corrects the body's velocities.
 * Grip therefore comes from the ground found in the step before. LateUpdate reads m_States to pose
 * the visible wheels. Changing wheels or settings through the setters drops the vehicle, and the
 * next EnsureAction rebuilds it.
 */
#include "engine/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/vehicle/ground_material_manager.h"

namespace engine {

using detail::ToBt;
using detail::ToGlm;

// Wheel rays through the engine's own queries: they skip the vehicle's own colliders and every
// trigger, follow the layer matrix, and are exact against boxes of any size.
class VehicleController::Raycaster : public btVehicleRaycaster {
 public:
  PhysicsSystem* system = nullptr;
  const Rigidbody* self = nullptr;
  uint32_t layerMask = ~0u;
  btRaycastVehicle* vehicle = nullptr;
  // Filled by castRay and read by AfterWheels within the same step; the pointers are not meant to
  // outlive it.
  std::vector<Collider*> grounds;  // by wheel
  // Index for a ray whose start matches no wheel's hard point; such rays are numbered in call
  // order from BeginStep.
  int next = 0;

  // Must run before the rays of each step, or a wheel now in the air would still show the collider
  // it hit earlier.
  void BeginStep() {
    next = 0;
    std::fill(grounds.begin(), grounds.end(), nullptr);
  }

  // Bullet takes a null return as "wheel in the air" and anything else as contact.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    int wheel = WheelOf(from);
    btVector3 d = to - from;
    float len = d.length();
    RaycastHit hit;
    if (!system || len <= 0 ||
        !system->Raycast(ToGlm(from), ToGlm(d), len, &hit, layerMask, QueryTriggerInteraction::Ignore, self))
      return nullptr;
    result.m_hitPointInWorld = ToBt(hit.point);
    result.m_hitNormalInWorld = ToBt(hit.normal);
    // Bullet wants the hit as a share of the ray: a 0.65 long ray (rest length 0.3 plus radius
    // 0.35) hit at 0.52 gives 0.8.
    result.m_distFraction = hit.distance / len;
    if (wheel >= 0 && wheel < static_cast<int>(grounds.size())) grounds[static_cast<size_t>(wheel)] = hit.collider;
    return hit.collider;
  }

 private:
  // The vehicle casts its wheels in order, from each wheel's own hard point.
  int WheelOf(const btVector3& from) {
    // Compares addresses, not values: Bullet passes the wheel's own m_hardPointWS by reference, so
    // two wheels at the same position are still told apart.
    if (vehicle)
      for (int i = 0; i < vehicle->getNumWheels(); ++i)
        if (&vehicle->m_wheelInfo[i].m_raycastInfo.m_hardPointWS == &from) {
          next = i + 1;
          return i;
        }
    return next++;
  }
};

// Hooks the owner into Bullet's step. Both pointers are borrowed: the controller owns the
// raycaster and this object.
class VehicleController::Action : public btRaycastVehicle {
 public:
  Action(const btVehicleTuning& tuning, btRigidBody* chassis, Raycaster* raycaster, VehicleController* owner)
      : btRaycastVehicle(tuning, chassis, raycaster), m_Owner(owner), m_Raycaster(raycaster) {
    setCoordinateSystem(0, 1, 2);  // right x, up y, forward z
  }
  void updateVehicle(btScalar step) override {
    // A static or kinematic body is not moved by forces, so the wheels are skipped and the
    // contacts cleared; IsGrounded() is false meanwhile.
    if (getRigidBody()->isStaticOrKinematicObject()) {
      m_Owner->ClearContacts();
      return;
    }
    // The order matters: BeforeWheels sets the values Bullet is about to use, BeginStep empties
    // the hit list, and AfterWheels needs the fresh contacts.
    m_Owner->BeforeWheels(static_cast<float>(step));
    m_Raycaster->BeginStep();
    btRaycastVehicle::updateVehicle(step);
    m_Owner->AfterWheels(static_cast<float>(step));
  }

 private:
  VehicleController* m_Owner;
  Raycaster* m_Raycaster;
};

// Defined here because Raycaster and Action are complete types only in this file, which the
// unique_ptr members need.
VehicleController::VehicleController() : m_Raycaster(std::make_unique<Raycaster>()) {}

VehicleController::~VehicleController() { DropAction(); }

// std::clamp would let NaN through, so input that isn't finite counts as 0; 1.7 becomes 1.
void VehicleController::SetSteerInput(float steer) { m_Steer = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0.0f; }
void VehicleController::SetThrottleInput(float throttle) {
  m_Throttle = std::isfinite(throttle) ? std::clamp(throttle, 0.0f, 1.0f) : 0.0f;
}
void VehicleController::SetBrakeInput(float brake) { m_Brake = std::isfinite(brake) ? std::clamp(brake, 0.0f, 1.0f) : 0.0f; }

float VehicleController::ForwardSpeed() const {
  auto* rb = GetGameObject() ? GetGameObject()->GetComponent<Rigidbody>() : nullptr;
  if (!rb) return 0.0f;
  return glm::dot(rb->Velocity(), GetTransform().Forward());
}

// m_States is resized together with m_Wheels, since LateUpdate indexes both with the same number
// even before the vehicle is rebuilt.
void VehicleController::SetWheels(std::vector<Wheel> wheels) {
  m_Wheels = std::move(wheels);
  m_States.assign(m_Wheels.size(), WheelState{});
  DropAction();  // rebuilt with the new wheels at the next step
}

// Bullet copies the suspension tuning into each wheel when it is added, so new values need a new
// vehicle. Values are taken as given; the range limits are applied in Deserialize.
void VehicleController::SetSettings(const Settings& settings) {
  m_Settings = settings;
  DropAction();
}

void VehicleController::Deserialize(const nlohmann::json& data) {
  Settings& s = m_Settings;
  s.suspensionRestLength = std::max(0.01f, json::Float(data, "suspensionRestLength", s.suspensionRestLength));
  s.suspensionTravel = std::max(0.01f, json::Float(data, "suspensionTravel", s.suspensionTravel));
  s.suspensionStiffness = std::max(0.0f, json::Float(data, "suspensionStiffness", s.suspensionStiffness));
  s.dampingCompression = std::max(0.0f, json::Float(data, "dampingCompression", s.dampingCompression));
  s.dampingRelaxation = std::max(0.0f, json::Float(data, "dampingRelaxation", s.dampingRelaxation));
  s.frictionSlip = std::max(0.0f, json::Float(data, "frictionSlip", s.frictionSlip));
  s.rollInfluence = json::Float(data, "rollInfluence", s.rollInfluence);
  s.maxSteerAngle = std::clamp(json::Float(data, "maxSteerAngle", s.maxSteerAngle), 0.0f, 80.0f);
  s.lateralGrip = std::max(0.0f, json::Float(data, "lateralGrip", s.lateralGrip));
  s.steerSpeed = std::max(1.0f, json::Float(data, "steerSpeed", s.steerSpeed));
  s.headingLimit = std::clamp(json::Float(data, "headingLimit", s.headingLimit), 0.0f, 90.0f);
  s.headingResponse = std::clamp(json::Float(data, "headingResponse", s.headingResponse), 0.0f, 20.0f);
  s.motorAcceleration = std::max(0.0f, json::Float(data, "motorAcceleration", s.motorAcceleration));
  // Kept above zero because BeforeWheels divides by it for the motor's taper.
  s.maxSpeed = std::max(0.1f, json::Float(data, "maxSpeed", s.maxSpeed));
  s.brakeDeceleration = std::max(0.0f, json::Float(data, "brakeDeceleration", s.brakeDeceleration));
  s.coastDeceleration = std::max(0.0f, json::Float(data, "coastDeceleration", s.coastDeceleration));
  s.uprightStiffness = std::max(0.0f, json::Float(data, "uprightStiffness", s.uprightStiffness));
  s.uprightDamping = std::max(0.0f, json::Float(data, "uprightDamping", s.uprightDamping));
  s.rightingStrength = std::max(0.0f, json::Float(data, "rightingStrength", s.rightingStrength));
  s.rightingDamping = std::max(0.0f, json::Float(data, "rightingDamping", s.rightingDamping));
  // The upper bound stays short of 180 degrees, where the cosine is -1 and no tilt could ever
  // count as over.
  s.rightingTilt = std::clamp(json::Float(data, "rightingTilt", s.rightingTilt), 5.0f, 175.0f);
  s.rightingDelay = std::max(0.0f, json::Float(data, "rightingDelay", s.rightingDelay));
  s.rightingReach = std::max(0.0f, json::Float(data, "rightingReach", s.rightingReach));
  // A "wheels" array replaces the whole list; without one the present wheels stay.
  if (data.contains("wheels") && data["wheels"].is_array()) {
    std::vector<Wheel> wheels;
    for (const auto& w : data["wheels"]) {
      Wheel wheel;
      wheel.name = json::String(w, "name");
      wheel.position = json::Vec3(w, "position");
      wheel.radius = std::max(0.01f, json::Float(w, "radius", wheel.radius));
      wheel.steer = json::Bool(w, "steer", wheel.steer);
      wheel.drive = json::Bool(w, "drive", wheel.drive);
      wheels.push_back(wheel);
    }
    SetWheels(std::move(wheels));
  }
  if (data.contains("steerInput")) SetSteerInput(json::Float(data, "steerInput"));
  if (data.contains("throttleInput")) SetThrottleInput(json::Float(data, "throttleInput"));
}

// May achieve nothing yet if the body isn't in the simulation; FixedUpdate tries again every step.
void VehicleController::OnEnable() { EnsureAction(); }

// Takes the vehicle out of the simulation but keeps it, so that enabling again can simply add it
// back.
void VehicleController::OnDisable() {
  if (m_System && m_Action) m_System->RemoveAction(m_Action.get());
  ClearContacts();
}

void VehicleController::OnDestroy() { DropAction(); }

void VehicleController::FixedUpdate() { EnsureAction(); }

// Steer angle and spin are left alone, so the visible wheels don't snap to another rotation when
// contact is lost.
void VehicleController::ClearContacts() {
  m_GroundedWheels = 0;
  m_TiltTime = 0.0f;
  m_Righting = false;
  for (WheelState& s : m_States) {
    s.grounded = false;
    s.groundId = 0;
    s.groundMaterial.clear();
    s.compression = 0.0f;
    s.skid = 0.0f;
  }
}

void VehicleController::DropAction() {
  // m_System is used only if it is still the system of the current world; otherwise the pointer is
  // just forgotten.
  if (m_System && m_Action && PhysicsSystem::Of(GetWorld()) == m_System) m_System->RemoveAction(m_Action.get());
  m_Action.reset();
  m_Body = nullptr;
  m_System = nullptr;
  ClearContacts();
}

// Can be called at any time and repeatedly: it builds, rebuilds, adds or removes the vehicle only
// as the present state requires.
void VehicleController::EnsureAction() {
  if (!IsActiveAndEnabled()) return;
  PhysicsSystem* system = PhysicsSystem::Of(GetWorld());
  Rigidbody* rb = GetGameObject()->GetComponent<Rigidbody>();
  if (system) system->Flush();  // a body enabled this frame gets into the world first
  // With something missing the vehicle leaves the simulation but is not destroyed; it returns once
  // the same body is simulated again.
  if (!system || !rb || !rb->InSimulation() || m_Wheels.empty()) {
    if (m_Action && m_System) m_System->RemoveAction(m_Action.get());
    ClearContacts();
    return;
  }
  // The vehicle holds the native body and the raycaster holds the system, so a change of either
  // means starting afresh.
  if (m_Action && (rb != m_Body || system != m_System)) DropAction();
  if (!m_Action) {
    m_Body = rb;
    m_System = system;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = m_Settings.suspensionStiffness;
    tuning.m_suspensionCompression = m_Settings.dampingCompression;
    tuning.m_suspensionDamping = m_Settings.dampingRelaxation;
    // Bullet takes this one in centimetres: 0.25 becomes 25.
    tuning.m_maxSuspensionTravelCm = m_Settings.suspensionTravel * 100.0f;
    tuning.m_frictionSlip = m_Settings.frictionSlip;
    // Landings from great heights: the chassis collider takes the blow, not an endless spring.
    tuning.m_maxSuspensionForce = rb->Mass() * 9.81f * 60.0f;
    m_Raycaster->system = system;
    m_Raycaster->self = rb;
    m_Raycaster->grounds.assign(m_Wheels.size(), nullptr);
    m_Action = std::make_unique<Action>(tuning, rb->NativeBody(), m_Raycaster.get(), this);
    m_Raycaster->vehicle = m_Action.get();
    // Wheels are added in the order of m_Wheels, so one index serves m_Wheels, m_States, grounds
    // and Bullet's wheel list. Position and radius are provisional here: BeforeWheels sets them
    // again with scale and centre of mass applied.
    for (const Wheel& w : m_Wheels) {
      btWheelInfo& info = m_Action->addWheel(ToBt(w.position), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                             m_Settings.suspensionRestLength, w.radius, tuning, w.steer);
      info.m_rollInfluence = m_Settings.rollInfluence;
    }
    m_States.assign(m_Wheels.size(), WheelState{});
  }
  // Read anew on every call, so a change of the object's layer reaches the wheel rays without a
  // rebuild.
  m_Raycaster->layerMask = Physics::GetLayerCollisionMask(GetGameObject()->Layer());
  if (!system->HasAction(m_Action.get())) system->AddAction(m_Action.get(), rb);
}

// Works out steering, motor and brake from the body's state at the start of the step and hands
// them to Bullet's wheels.
void VehicleController::BeforeWheels(float dt) {
  btRigidBody* body = m_Body->NativeBody();
  Transform& t = GetTransform();
  Quaternion rot = glm::normalize(ToGlm(body->getWorldTransform().getRotation()));
  Vector3 scale = t.LossyScale();
  Vector3 comOffset = m_Body->CenterOfMassOffset();
  Vector3 velocity = ToGlm(body->getLinearVelocity());
  Vector3 forward = rot * Vector3(0, 0, 1);
  float forwardSpeed = glm::dot(velocity, forward);
  float speed = math::Magnitude(velocity);

  GroundMaterialManager* grounds = GroundMaterialManager::Of(GetWorld());
  // After a CleanUp() the remembered ground is dropped, so the wheels use plain grip until their
  // next contact.
  if (grounds && grounds->Generation() != m_GroundGeneration) {
    m_GroundGeneration = grounds->Generation();
    for (WheelState& s : m_States) {
      s.groundId = 0;
      s.groundMaterial.clear();
    }
  }

  // Steering: the faster the car, the smaller the angle, so that the tyres keep their grip.
  float minZ = 1e9f, maxZ = -1e9f;
  int driven = 0;
  for (const Wheel& w : m_Wheels) {
    minZ = std::min(minZ, w.position.z);
    maxZ = std::max(maxZ, w.position.z);
    if (w.drive) ++driven;
  }
  // The floor of 0.5 keeps steering working when all wheels share one z. Wheels at z 1.2 and -1.3
  // with scale 1 give 2.5.
  float wheelbase = std::max(0.5f, (maxZ - minZ) * scale.z);
  float limit = m_Settings.maxSteerAngle;
  // A turn at steering angle a needs sideways acceleration speed² · tan(a) / wheelbase; solved for
  // the angle that needs lateralGrip. With wheelbase 2.5 and grip 40, speed 20 gives atan(0.25),
  // about 14 degrees; at speed 10 it would be 45, so maxSteerAngle 30 rules.
  if (speed > 1.0f)
    limit = std::min(limit, std::atan(wheelbase * m_Settings.lateralGrip / (speed * speed)) * math::Rad2Deg);
  float target = m_Steer * limit;
  // At or below 2 units per second, or in reverse, the input turns the wheels directly, as the
  // division by forwardSpeed needs a clear forward motion.
  if (m_Settings.headingLimit > 0.0f && forwardSpeed > 2.0f) {
    // Steer towards the asked heading; the yaw rate that closes the error gives the wheel angle.
    float heading = std::atan2(forward.x, forward.z) * math::Rad2Deg;
    // The remainder picks the shorter way round: asked 45 with the car at -170 is 215 apart, which
    // becomes -145.
    float error = std::remainder(m_Steer * m_Settings.headingLimit - heading, 360.0f);
    float yawRate = error * math::Deg2Rad * m_Settings.headingResponse;
    // Same turning geometry as above. An error of 10 degrees at response 2 asks for 0.35 rad/s;
    // with wheelbase 2.5 and speed 20 that is a wheel angle of 2.5 degrees.
    target = std::clamp(std::atan(yawRate * wheelbase / forwardSpeed) * math::Rad2Deg, -limit, limit);
  }
  m_SteerAngle = math::MoveTowards(m_SteerAngle, target, m_Settings.steerSpeed * dt);
  // The limit can shrink faster than steerSpeed lets the wheels turn back, so the angle is cut to
  // it at once.
  if (std::fabs(m_SteerAngle) > limit) m_SteerAngle = math::Sign(m_SteerAngle) * limit;

  float mass = m_Body->Mass();
  float motor = 0.0f;
  if (m_Throttle > 0 && driven > 0 && forwardSpeed < m_Settings.maxSpeed) {
    // Force fades linearly to zero at maxSpeed; rolling backwards counts as 0 and gets full force.
    // At 45 of 90, full throttle, acceleration 30, mass 1000 and four driven wheels, each gets
    // 3750.
    float taper = 1.0f - std::max(0.0f, forwardSpeed) / m_Settings.maxSpeed;
    motor = m_Throttle * m_Settings.motorAcceleration * mass * taper / static_cast<float>(driven);
  }
  // The stronger of braking and coasting applies, not their sum.
  float decel = std::max(m_Brake * m_Settings.brakeDeceleration, m_Throttle > 0 ? 0.0f : m_Settings.coastDeceleration);
  // Bullet's brake value is an impulse per step, hence the dt: deceleration 20, mass 1000, step
  // 0.02 and four wheels give 100 each.
  float brakeImpulse = decel * mass * dt / static_cast<float>(std::max<size_t>(1, m_Wheels.size()));

  for (int i = 0; i < m_Action->getNumWheels(); ++i) {
    const Wheel& w = m_Wheels[static_cast<size_t>(i)];
    btWheelInfo& info = m_Action->m_wheelInfo[i];
    // The centre of mass may move when colliders change: keep the hard points on the body.
    info.m_chassisConnectionPointCS = ToBt(w.position * scale - comOffset);
    info.m_wheelsRadius = w.radius * std::fabs(scale.y);
    float grip = 1.0f;
    const WheelState& state = m_States[static_cast<size_t>(i)];
    // The ground is looked up by name from the last step, because this step's rays have not been
    // cast yet. Unknown materials leave grip at 1.
    if (grounds && state.groundId != 0)
      if (const GroundMaterial* g = grounds->Find(state.groundMaterial)) grip = g->grip;
    info.m_frictionSlip = m_Settings.frictionSlip * grip;
    m_Action->setSteeringValue(w.steer ? m_SteerAngle * math::Deg2Rad : 0.0f, i);
    m_Action->applyEngineForce(w.drive ? motor : 0.0f, i);
    // A wheel under power gets no brake; with throttle and brake together, only undriven wheels
    // slow the car.
    m_Action->setBrake(motor > 0 && w.drive ? 0.0f : brakeImpulse, i);
  }
}

// Publishes what Bullet found for each wheel, then applies righting, ground drag and the upright
// assist as direct velocity changes.
void VehicleController::AfterWheels(float dt) {
  btRigidBody* body = m_Body->NativeBody();
  GroundMaterialManager* grounds = GroundMaterialManager::Of(GetWorld());
  int grounded = 0;
  float drag = 0.0f;
  Vector3 up(0.0f);
  for (int i = 0; i < m_Action->getNumWheels(); ++i) {
    const btWheelInfo& info = m_Action->m_wheelInfo[i];
    WheelState& s = m_States[static_cast<size_t>(i)];
    s.grounded = info.m_raycastInfo.m_isInContact;
    // The collider was hit in this very step, so it is alive here; only its identity is kept.
    const Collider* ground = s.grounded ? m_Raycaster->grounds[static_cast<size_t>(i)] : nullptr;
    s.groundId = ground ? ground->SerialId() : 0;
    if (ground) s.groundMaterial = ground->Material().name;
    else s.groundMaterial.clear();
    s.point = ToGlm(info.m_raycastInfo.m_contactPointWS);
    s.normal = ToGlm(info.m_raycastInfo.m_contactNormalWS);
    s.suspensionLength = info.m_raycastInfo.m_suspensionLength;
    // Rest length 0.3, present length 0.175 and travel 0.25 give 0.5.
    s.compression = s.grounded ? std::clamp((info.getSuspensionRestLength() - s.suspensionLength) /
                                                std::max(0.01f, m_Settings.suspensionTravel),
                                            0.0f, 1.0f)
                               : 0.0f;
    s.steerAngle = info.m_steering * math::Rad2Deg;
    s.spin = info.m_rotation * math::Rad2Deg;
    // Bullet's m_skidInfo runs the other way, 1 being full grip, so it is turned round.
    s.skid = s.grounded ? std::clamp(1.0f - info.m_skidInfo, 0.0f, 1.0f) : 0.0f;
    if (!s.grounded) continue;
    ++grounded;
    up += s.normal;
    if (grounds && ground) {
      int index = grounds->IndexOf(s.groundMaterial);
      if (index >= 0) drag += grounds->GroundMaterials()[static_cast<size_t>(index)].drag;
      // A sliding wheel leaves one mark per step; ground with no listed material still gets one,
      // with index -1.
      if (s.skid > 0.3f) grounds->AddSkidMark(SkidMark{s.point, s.normal, s.skid, index});
    }
  }
  m_GroundedWheels = grounded;
  // Must come before the return below: a car on its roof usually has no wheel on the ground.
  RightUp(dt);
  if (grounded == 0) return;

  // Ground materials slow the car in proportion to the wheels on them.
  if (drag > 0) {
    // Divided by all wheels, not just the grounded ones: two of four on drag 0.3 give 0.15 per
    // second. The floor of 0 below stops a large drag from reversing the car.
    float share = drag / static_cast<float>(m_Action->getNumWheels());
    body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - share * dt));
  }

  // Keep the wheels down: turn the car's up axis towards the ground under it, damp roll and pitch.
  Vector3 target = math::Normalized(up);
  Vector3 carUp = ToGlm(body->getWorldTransform().getBasis() * btVector3(0, 1, 0));
  Vector3 w = ToGlm(body->getAngularVelocity());
  // The cross product is the axis that turns the car's up towards the ground's, with the sine of
  // the tilt as its length, so the push fades as the car levels.
  Vector3 tilt = glm::cross(carUp, target);
  // Spin about the ground normal is the car's turning; it is left out of the damping so that
  // steering isn't fought.
  Vector3 yaw = target * glm::dot(w, target);
  Vector3 change = (tilt * m_Settings.uprightStiffness - (w - yaw) * m_Settings.uprightDamping) * dt;
  // The angular factor keeps axes locked on the body locked.
  body->setAngularVelocity(body->getAngularVelocity() + ToBt(change) * body->getAngularFactor());
}

// Works in three stages: measure the tilt against the ground below, wait until it has lasted
// rightingDelay, then add spin each step until nearly upright.
void VehicleController::RightUp(float dt) {
  const Settings& k = m_Settings;
  if (k.rightingStrength <= 0.0f || !m_Raycaster->system) return;
  btRigidBody* body = m_Body->NativeBody();
  Vector3 centre = ToGlm(body->getCenterOfMassPosition());
  RaycastHit hit;
  bool near = m_Raycaster->system->Raycast(centre, Vector3(0, -1, 0), k.rightingReach, &hit, m_Raycaster->layerMask,
                                           QueryTriggerInteraction::Ignore, m_Body);
  // Tilt is measured from the slope under the car, so one parked level with a steep slope doesn't
  // count as tipped.
  Vector3 groundUp = near ? math::Normalized(hit.normal) : Vector3(0, 1, 0);
  const btMatrix3x3& basis = body->getWorldTransform().getBasis();
  Vector3 carUp = ToGlm(basis * btVector3(0, 1, 0));
  // Rounding can push the dot product just past 1, which would make the acos below NaN.
  float cosTilt = std::clamp(glm::dot(carUp, groundUp), -1.0f, 1.0f);
  // Counting starts once it is well over; a started righting goes on until it is nearly upright.
  bool over = cosTilt < std::cos(k.rightingTilt * math::Deg2Rad);
  bool upright = cosTilt > std::cos(10.0f * math::Deg2Rad);
  // Two thresholds avoid flicker: with rightingTilt 60, a car at 30 degrees doesn't start
  // righting, but one already righting carries on until under 10. Losing the ground within reach
  // resets the timer as well.
  if (!near || upright || (!over && !m_Righting)) {
    m_TiltTime = 0.0f;
    m_Righting = false;
    return;
  }
  m_TiltTime += dt;
  if (m_TiltTime < k.rightingDelay) return;
  m_Righting = true;
  // Roll about the axis that brings the roof up; lying flat on the roof that axis is undefined,
  // so it rolls over sideways (about its length), the way it already turns, if at all.
  Vector3 axis = glm::cross(carUp, groundUp);
  // A length under 0.05 means within about 3 degrees of fully upside down, since the nearly
  // upright case has already returned.
  if (math::Magnitude(axis) < 0.05f) {
    Vector3 forward = ToGlm(basis * btVector3(0, 0, 1));
    float turning = glm::dot(ToGlm(body->getAngularVelocity()), forward);
    axis = forward * (turning < 0.0f ? -1.0f : 1.0f);
  }
  axis = math::Normalized(axis);
  Vector3 w = ToGlm(body->getAngularVelocity());
  Vector3 yaw = groundUp * glm::dot(w, groundUp);
  // Uses the angle itself, not its sine, so the push is strongest on the roof: 3.14 times the
  // strength at 180 degrees, 1.57 times at 90.
  Vector3 change = (axis * (std::acos(cosTilt) * k.rightingStrength) - (w - yaw) * k.rightingDamping) * dt;
  body->setAngularVelocity(body->getAngularVelocity() + ToBt(change) * body->getAngularFactor());
  // A car lying still may have been put to sleep by Bullet and would otherwise not move despite
  // its new velocity.
  body->activate();
}

// Poses the child objects that show the wheels, after the physics; it changes nothing the
// simulation reads from m_States.
void VehicleController::LateUpdate() {
  GameObject* root = GetGameObject();
  Transform& t = root->GetTransform();
  for (size_t i = 0; i < m_Wheels.size(); ++i) {
    const Wheel& w = m_Wheels[i];
    if (w.name.empty()) continue;
    GameObject* g = root->FindChild(w.name);
    if (!g) continue;
    const WheelState& s = m_States[i];
    // A wheel in the air hangs at full rest length.
    float length = s.grounded ? s.suspensionLength : m_Settings.suspensionRestLength;
    // Suspension length is in world units while the position is local, so it is divided by the
    // scale: 0.3 at scale 2 is 0.15 locally.
    Vector3 local = w.position - Vector3(0, length / std::max(1e-4f, std::fabs(t.LossyScale().y)), 0);
    // The right-hand factor acts first: the wheel rolls about its axle, then the rolled wheel is
    // steered.
    Quaternion turn = math::AngleAxis(s.steerAngle, Vector3(0, 1, 0)) * math::AngleAxis(s.spin, Vector3(1, 0, 0));
    // A direct child takes the local pose as it is; one nested deeper has other transforms in
    // between, so it is placed in world space.
    if (g->Parent() == root) {
      g->GetTransform().SetLocalPosition(local);
      g->GetTransform().SetLocalRotation(turn);
    } else {
      g->GetTransform().SetPosition(t.TransformPoint(local));
      g->GetTransform().SetRotation(t.Rotation() * turn);
    }
  }
}

}  // namespace engine
