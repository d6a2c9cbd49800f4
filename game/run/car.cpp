#include "game/run/car.h"

#include "engine/core/game_object.h"
#include "framework/entity/entity_logic_registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "engine/vehicle/engine_audio.h"
#include "engine/vehicle/vehicle_controller.h"
#include "framework/setting/setting_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Vector3;

namespace {
constexpr float kLowestY = -0.3f;
constexpr float kHighFlightY = 10.0f;
constexpr float kRunUpEndZ = 100.0f;
constexpr float kTurnDegreesPerSecond = 15.0f;
}  // namespace

Car::Car() { smooth = 5; }

float Car::LimitAngle(float angle, float lo, float hi) {
  if (lo < angle && angle < 180.0f) return lo;
  if (180.0f < angle && angle < hi) return hi;
  return angle;
}

void Car::OnInit(const std::any& userData) {
  Entity::OnInit(userData);
  engine::GameObject* g = GetGameObject();
  cachedRigidbody = g->GetComponent<engine::Rigidbody>();
  if (cachedRigidbody) {
    cachedRigidbody->SetMaxDepenetrationVelocity(100000);
    cachedRigidbody->SetMaxAngularVelocity(0.1f);
  } else {
    engine::Log::Error("Car '{0}' has no rigid body.", g->Name());
  }
  vehicleController = g->GetComponent<engine::VehicleController>();
  if (!vehicleController) engine::Log::Error("Car '{0}' has no vehicle controller.", g->Name());
  isAir = true;
  noOnGroundTime = 0;
  // Muting the music also mutes the engine.
  bool musicMuted = GameEntry::Setting() && GameEntry::Setting()->GetBool(Constant::Setting::Muted("Music"), false);
  if (auto* audio = g->GetComponent<engine::EngineAudio>()) audio->SetEnabled(!musicMuted);
  boxCollider = g->GetComponentInChildren<engine::BoxCollider>();
  collided = false;
}

void Car::OnShow(const std::any& userData) {
  // A shown car may be the instance of the last run, still dynamic, spinning or mid-tween: it is
  // put back at rest first, so it stands where its data places it until a run releases it.
  engine::Tweens::Kill(GetGameObject());
  HoldAtRest();
  Entity::OnShow(userData);
  engine::GameObject* lights = GetGameObject()->FindChild("Particles/chedeng");
  if (auto* ps = lights ? lights->GetComponent<engine::ParticleSystem>() : nullptr) ps->Play();
  else engine::Log::Warning("Car '{0}' has no particle system 'Particles/chedeng'.", GetGameObject()->Name());
  carData = std::dynamic_pointer_cast<Quellar::CarData>(EntityDataFrom(userData));
  if (!carData) engine::Log::Error("BallData data is invalid.");
}

void Car::HoldAtRest() {
  if (cachedRigidbody) {
    cachedRigidbody->SetVelocity(Vector3(0.0f));
    cachedRigidbody->SetAngularVelocity(Vector3(0.0f));
    cachedRigidbody->SetIsKinematic(true);
    cachedRigidbody->SetMaxAngularVelocity(0.1f);
  }
  if (vehicleController) {
    vehicleController->SetSteerInput(0.0f);
    vehicleController->SetThrottleInput(0.0f);
    vehicleController->SetEnabled(false);
  }
  if (boxCollider) boxCollider->SetEnabled(true);
  isAir = true;
  // The effects of the last run (invincibility, air trail, boost) end with it.
  if (engine::GameObject* particles = GetGameObject()->FindChild("Particles"))
    for (engine::GameObject* effect : particles->Children())
      if (auto* ps = effect->GetComponent<engine::ParticleSystem>()) ps->Stop(true, true);
}

void Car::FixedUpdate() {
  if (!cachedRigidbody) return;
  engine::Transform& t = GetTransform();

  // 1. Never below the road.
  Vector3 p = t.Position();
  if (p.y < kLowestY) t.SetPosition(Vector3(p.x, kLowestY, p.z));

  // 2. The box collider catches the car in the air and at the start; on the road it is dropped.
  if (boxCollider) {
    if (isAir) {
      boxCollider->SetEnabled(true);
    } else if (t.Position().z > kRunUpEndZ && boxCollider->Enabled()) {
      boxCollider->SetEnabled(false);
      collided = false;
    }
  }

  // 3. Ground contact.
  if (vehicleController && vehicleController->Enabled() && vehicleController->IsGrounded()) {
    isAir = false;
    noOnGroundTime = static_cast<float>(GetWorld()->GetTime().time);
    cachedRigidbody->SetMaxAngularVelocity(2);
  } else {
    isAir = true;
    p = t.Position();
    if (p.y > kHighFlightY) {
      // 4. Flying high: hardly any spin, nose gently along the flight.
      cachedRigidbody->SetMaxAngularVelocity(0.01f);
      Vector3 v = cachedRigidbody->Velocity();
      if (engine::math::SqrMagnitude(v) <= 10.0f) return;
      targetAngles = engine::math::ToEuler(engine::math::LookRotation(v));
      targetAngles.x = LimitAngle(targetAngles.x, 10.0f, 350.0f);
      targetAngles.y = LimitAngle(targetAngles.y, 10.0f, 350.0f);
      targetAngles.z = LimitAngle(targetAngles.z, 5.0f, 355.0f);
      float step = kTurnDegreesPerSecond * GetWorld()->GetTime().fixedDeltaTime;
      Vector3 e = t.LocalEulerAngles();
      t.SetLocalEulerAngles(Vector3(engine::math::MoveTowardsAngle(e.x, targetAngles.x, step),
                                    engine::math::MoveTowardsAngle(e.y, targetAngles.y, step),
                                    engine::math::MoveTowardsAngle(e.z, targetAngles.z, step)));
    } else {
      // 5. Low in the air.
      cachedRigidbody->SetMaxAngularVelocity(2);
    }
  }
  // 6.
  oldY = t.Position().y;
}

}  // namespace Quellar
