#pragma once
// Drives a rigid body on wheels (Bullet's raycast vehicle): suspension rays from points inside
// the chassis, steering from an input of -1..1, a motor from a throttle of 0..1, and a flag that
// is true while any wheel touches the ground. Disabled, it applies no wheel forces at all.
// Tuned as a toy racer: steering is limited by speed so the tyres never saturate, the car is
// held upright on the ground, and ground materials slow it (sand); optionally a car left on its
// side or roof rolls back onto its wheels. Optionally the steering holds a
// heading instead of a wheel angle.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class PhysicsSystem;
class Rigidbody;

class VehicleController : public Component {
 public:
  struct Wheel {
    std::string name;          ///< child object that shows the wheel ("" for none)
    Vector3 position{0.0f};    ///< top of the suspension, local to the vehicle; must lie inside the chassis
    float radius = 0.35f;
    bool steer = false;
    bool drive = true;
  };
  struct WheelState {
    bool grounded = false;
    Vector3 point{0.0f};
    Vector3 normal{0.0f, 1.0f, 0.0f};
    /// What the wheel touched at the last step, by value: the ground may be unloaded under the car.
    uint64_t groundId = 0;       ///< the collider's SerialId(), 0 in the air
    std::string groundMaterial;  ///< the collider's physics material name
    float compression = 0.0f;   ///< 0 at rest length, 1 fully compressed
    float suspensionLength = 0.0f;
    float steerAngle = 0.0f;    ///< degrees, positive towards +x
    float spin = 0.0f;          ///< degrees rolled
    float skid = 0.0f;          ///< 0 gripping .. 1 sliding
  };
  struct Settings {
    float suspensionRestLength = 0.3f;
    float suspensionTravel = 0.25f;
    float suspensionStiffness = 40.0f;    ///< per unit of mass: acceleration per unit of compression
    float dampingCompression = 4.0f;
    float dampingRelaxation = 5.0f;
    float frictionSlip = 6.0f;            ///< tyre grip as a multiple of the load
    float rollInfluence = 0.05f;
    float maxSteerAngle = 30.0f;          ///< degrees, at low speed
    float lateralGrip = 40.0f;            ///< sideways acceleration the steering aims for at speed
    float steerSpeed = 240.0f;            ///< degrees per second the wheels turn
    /// Above 0: the steering input asks for a heading of input × this many degrees from world +z,
    /// and the wheels turn (within their limits) to reach and hold it, so letting go straightens
    /// the car. 0: the input turns the wheels directly.
    float headingLimit = 0.0f;
    float headingResponse = 2.0f;         ///< yaw rate per radian of heading error, per second
    float motorAcceleration = 30.0f;      ///< at full throttle from rest
    float maxSpeed = 90.0f;               ///< the motor gives nothing beyond this forward speed
    float brakeDeceleration = 40.0f;
    float coastDeceleration = 2.5f;       ///< rolling resistance without throttle
    float uprightStiffness = 12.0f;       ///< how hard it turns its up axis to the ground normal
    float uprightDamping = 3.0f;
    /// Righting: a car left on its side or roof near the ground rolls back onto its wheels. Above 0,
    /// once its up axis has stayed more than rightingTilt degrees off the ground's up for
    /// rightingDelay seconds with the ground within rightingReach below its centre of mass, it is
    /// turned back at this angular acceleration per radian of tilt until it is nearly upright.
    /// 0 (the default): no righting.
    float rightingStrength = 0.0f;
    float rightingDamping = 2.0f;
    float rightingTilt = 60.0f;   ///< degrees
    float rightingDelay = 0.4f;   ///< seconds
    float rightingReach = 2.5f;   ///< units below the centre of mass
  };

  VehicleController();
  ~VehicleController() override;

  float SteerInput() const { return m_Steer; }
  void SetSteerInput(float steer);
  float ThrottleInput() const { return m_Throttle; }
  void SetThrottleInput(float throttle);
  float BrakeInput() const { return m_Brake; }
  void SetBrakeInput(float brake);

  /// True while the controller is enabled and any wheel touches the ground.
  bool IsGrounded() const { return m_GroundedWheels > 0; }
  int GroundedWheelCount() const { return m_GroundedWheels; }
  /// Signed speed along the vehicle's forward axis, units per second.
  float ForwardSpeed() const;

  int WheelCount() const { return static_cast<int>(m_Wheels.size()); }
  const Wheel& GetWheel(int index) const { return m_Wheels.at(static_cast<size_t>(index)); }
  const WheelState& GetWheelState(int index) const { return m_States.at(static_cast<size_t>(index)); }
  void SetWheels(std::vector<Wheel> wheels);
  const Settings& GetSettings() const { return m_Settings; }
  void SetSettings(const Settings& settings);

  /// True while the righting assist is turning the car back onto its wheels.
  bool IsRighting() const { return m_Righting; }

  /// Keys: "wheels" ([{"name", "position", "radius", "steer", "drive"}]) and every field of Settings.
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void LateUpdate() override;

 private:
  class Raycaster;
  class Action;
  friend class Action;
  void EnsureAction();
  void DropAction();
  void BeforeWheels(float dt);
  void AfterWheels(float dt);
  void ClearContacts();
  void RightUp(float dt);

  std::vector<Wheel> m_Wheels;
  std::vector<WheelState> m_States;
  Settings m_Settings;
  float m_Steer = 0.0f;
  float m_Throttle = 0.0f;
  float m_Brake = 0.0f;
  float m_SteerAngle = 0.0f;  // current front-wheel angle, degrees
  int m_GroundedWheels = 0;
  int m_GroundGeneration = -1;
  float m_TiltTime = 0.0f;  // seconds on its side or roof near the ground
  bool m_Righting = false;
  std::unique_ptr<Raycaster> m_Raycaster;
  std::unique_ptr<Action> m_Action;
  Rigidbody* m_Body = nullptr;
  PhysicsSystem* m_System = nullptr;
};

}  // namespace engine
