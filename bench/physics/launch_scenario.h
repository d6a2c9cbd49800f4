#pragma once
// The launch of a run, headless, with the real car and its Car logic: it stands at z = 70, is pushed
// along the run-up, kicked at z = 80 to (0, 180, 180), flies, lands on a ground of tiles (three
// across, as the ground segments lay them), drives on while its fuel lasts and coasts to rest. The
// per-frame part does what the run controller does at launch, fuel and end of run. Shared by the
// scenario test and the physics benchmark.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object_loader.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/run/car.h"
#include "game/game_kinds.h"

namespace physics_scenario {

using engine::Vector3;

struct LaunchOptions {
  std::string carAsset = "Assets/GameMain/Entities/Cars/Car_01_1.object";
  Vector3 start{0.0f, 0.6f, 70.0f};  // defCarPosition
  Vector3 kick{0.0f, 180.0f, 180.0f};
  float launchPitch = 45.0f;          // defZYAngle
  float drag = 0.15f;                 // dragAirCalculator at level 0
  float fuelSeconds = 2.5f;           // oilCalculator at level 0
  int tilesAlong = 10;                // 500-unit tiles from z = 0
  int propsPerTile = 0;               // static boxes and trigger pickups on each tile
  double frameSeconds = 1.0 / 60.0;
  double maxSeconds = 120.0;
};

struct LaunchResult {
  bool kicked = false;
  bool landed = false;
  bool rested = false;
  float apex = 0.0f;            // highest y of the car
  float landingZ = 0.0f;        // z at the first wheel contact after the kick
  float flightSeconds = 0.0f;   // kick to first wheel contact
  float distance = 0.0f;        // z at rest
  float restSeconds = 0.0f;     // game time when the end was detected
  float lowestY = 1e9f;         // lowest y of the car's origin after the kick
  float lowestCenterOfMass = 1e9f;
  int wheelsAtRest = 0;
  float uprightAtRest = 0.0f;   // the car's up axis . world up
  int flagMismatches = 0;       // steps where the car's air state and its wheels disagreed
  int64_t steps = 0;
  double meanStepSeconds = 0.0;
  double worstStepSeconds = 0.0;
  int64_t sweepClamps = 0;
};

/// Checks on every physics step, after the car's own step, that the car's air state is what its
/// wheels report, and that no wheel reports ground where there can be none.
class FlagWatch : public engine::Component {
 public:
  Quellar::Car* car = nullptr;
  LaunchResult* result = nullptr;
  void FixedUpdate() override {
    engine::VehicleController* v = car->VehicleController();
    bool wheels = v->Enabled() && v->IsGrounded();
    if (car->IsAir() == wheels) ++result->flagMismatches;
    int touching = 0;
    for (int i = 0; i < v->WheelCount(); ++i)
      if (v->GetWheelState(i).grounded) ++touching;
    if (touching != v->GroundedWheelCount()) ++result->flagMismatches;
    if (v->IsGrounded() && car->GetTransform().Position().y > 3.0f) ++result->flagMismatches;
  }
};

/// The run controller's per-frame part that matters to the car's physics: run-up and kick, fuel,
/// switching the vehicle on low down, and the end of the run.
class LaunchDriver : public engine::Component {
 public:
  Quellar::Car* car = nullptr;
  LaunchOptions options;
  LaunchResult* result = nullptr;
  float oilTime = 0.0f;
  float endTime = 0.0f;
  double kickTime = 0.0;

  void Start() override {
    oilTime = options.fuelSeconds;
    engine::Rigidbody* rb = car->CachedRigidbody();
    rb->SetDrag(options.drag);
    rb->SetIsKinematic(false);
    car->VehicleController()->SetEnabled(false);
    car->VehicleController()->SetThrottleInput(1);
  }
  void Update() override {
    if (result->rested) return;
    float dt = GetWorld()->GetTime().deltaTime;
    double now = GetWorld()->GetTime().time;
    engine::Rigidbody* rb = car->CachedRigidbody();
    engine::VehicleController* v = car->VehicleController();
    engine::Transform& t = car->GetTransform();
    Vector3 p = t.Position();
    if (p.z >= 80.0f && !result->kicked) {
      t.SetEulerAngles(Vector3(-options.launchPitch, 0, 0));
      rb->SetVelocity(Vector3(std::min(options.kick.x, 130.0f), std::min(options.kick.y, 250.0f), options.kick.z));
      car->SetNoOnGroundTime(1);
      result->kicked = true;
      kickTime = now;
    } else if (p.z < 80.0f) {
      rb->SetVelocity(rb->Velocity() + Vector3(0, 0, 160.0f * dt));
    }
    if (result->kicked) {
      result->apex = std::max(result->apex, p.y);
      result->lowestY = std::min(result->lowestY, p.y);
      result->lowestCenterOfMass = std::min(result->lowestCenterOfMass, rb->WorldCenterOfMass().y);
      if (!result->landed && !car->IsAir() && now > kickTime + 0.5) {
        result->landed = true;
        result->landingZ = p.z;
        result->flightSeconds = static_cast<float>(now - kickTime);
      }
    }
    if (t.Position().z > 200.0f && oilTime > 0 && !car->IsAir()) oilTime = std::max(oilTime - dt, 0.0f);
    else if (oilTime <= 0) v->SetThrottleInput(0);
    if (t.Position().y < 15.0f && !v->Enabled()) v->SetEnabled(true);
    Vector3 vel = rb->Velocity();
    if (vel.y <= 1.0f && engine::math::SqrMagnitude(vel) < 5.0f && t.Position().z > 100.0f) {
      endTime += dt;
      if (endTime > 0.5f) {
        result->rested = true;
        result->distance = t.Position().z;
        result->restSeconds = static_cast<float>(now);
        result->wheelsAtRest = v->GroundedWheelCount();
        result->uprightAtRest = t.Up().y;
      }
    }
  }
};

class LaunchScenario {
 public:
  explicit LaunchScenario(LaunchOptions options = {}, const std::string& contentRoot = QUELLAR_CONTENT_DIR)
      : m_Options(std::move(options)), m_World(std::make_unique<engine::TestClock>()) {
    Quellar::RegisterGameKinds();
    engine::Physics::ResetSettings();
    engine::ObjectLoader::SetContentRoot(contentRoot);
    m_Physics = engine::PhysicsSystem::Install(m_World);
    for (int j = 0; j < m_Options.tilesAlong; ++j)
      for (int i = -1; i <= 1; ++i) {
        auto* g = m_World.CreateObject("Tile");
        g->GetTransform().SetPosition(Vector3(500.0f * static_cast<float>(i), 0, 500.0f * static_cast<float>(j)));
        auto* c = g->AddComponent<engine::MeshCollider>();
        c->SetMesh(engine::CollisionMesh::Grid(500, 500, 10, 10));
        c->SetMaterial(engine::PhysicsMaterial{"Road", 0.6f, 0.0f});
        for (int k = 0; k < m_Options.propsPerTile; ++k) {
          // Scenery and pickups: children of the tile, as the ground scenes place them.
          auto* prop = m_World.CreateObject("Prop", g);
          float x = -220.0f + 440.0f * static_cast<float>((k * 37) % 11) / 10.0f;
          float z = -220.0f + 440.0f * static_cast<float>((k * 53) % 13) / 12.0f;
          prop->GetTransform().SetLocalPosition(Vector3(x, 1.0f, z));
          auto* box = prop->AddComponent<engine::BoxCollider>();
          box->SetSize(Vector3(2, 2, 2));
          box->SetIsTrigger(k % 3 == 0);
        }
      }
    engine::ObjectTemplate tmpl(
        engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath(m_Options.carAsset)));
    engine::GameObject* g = engine::ObjectLoader::Instantiate(m_World, tmpl);
    m_Car = g->AddComponent<Quellar::Car>();
    m_Car->OnInit(std::any());
    auto data = std::make_shared<Quellar::CarData>(-1, 10001, nullptr);
    data->SetPosition(m_Options.start);
    m_Car->OnShow(std::any(data));
    auto* watch = g->AddComponent<FlagWatch>();
    watch->car = m_Car;
    watch->result = &m_Result;
    auto* driver = m_World.CreateObject("Run")->AddComponent<LaunchDriver>();
    driver->car = m_Car;
    driver->options = m_Options;
    driver->result = &m_Result;
  }

  LaunchResult Run() {
    m_Physics->ResetTimes();
    m_World.RunUntil([&] { return m_Result.rested; }, m_Options.maxSeconds, m_Options.frameSeconds);
    const auto& times = m_Physics->Times();
    m_Result.steps = times.count;
    m_Result.meanStepSeconds = times.Mean();
    m_Result.worstStepSeconds = times.worst;
    m_Result.sweepClamps = m_Physics->SweepClampCount();
    return m_Result;
  }

  engine::World& World() { return m_World; }
  Quellar::Car* Car() const { return m_Car; }
  engine::PhysicsSystem* Physics() const { return m_Physics; }

 private:
  LaunchOptions m_Options;
  engine::World m_World;
  engine::PhysicsSystem* m_Physics = nullptr;
  Quellar::Car* m_Car = nullptr;
  LaunchResult m_Result;
};

}  // namespace physics_scenario
