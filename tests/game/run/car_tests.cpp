// The car's physics step: the floor at y = -0.3, the box collider rule, the spin limits, and the
// turn towards the flight direction within its angle bands at 15 degrees per second.
#include <cmath>

#include "car_fixture.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "engine/vehicle/engine_audio.h"
#include "framework/setting/setting_component.h"

namespace run_test {

using Quellar::Car;

class CarTest : public CarFixture {
 protected:
  void SetUp() override {
    Road(4);
    car = MakeCar(Vector3(0, 0.5f, 50));
    body = car->CachedRigidbody();
    vehicle = car->VehicleController();
    transform = &car->GetTransform();
    Release();
  }
  /// What the run's release and run-up do to a shown car: the body moves, the vehicle drives.
  void Release() {
    body->SetIsKinematic(false);
    vehicle->SetEnabled(true);
  }
  /// One physics step of the car alone, with the vehicle off so that it counts as in the air.
  void FlyStep(Vector3 position, Vector3 velocity) {
    vehicle->SetEnabled(false);
    transform->SetPosition(position);
    body->SetVelocity(velocity);
    car->FixedUpdate();
  }
  Car* car = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::VehicleController* vehicle = nullptr;
  engine::Transform* transform = nullptr;
};

TEST_F(CarTest, NeverBelowTheRoadVelocityUnchanged) {
  const Vector3 v(1, -5, 30);
  const float cases[][2] = {{-1.0f, -0.3f}, {-0.31f, -0.3f}, {-0.3f, -0.3f}, {-0.29f, -0.29f}, {2.0f, 2.0f}};
  for (auto& c : cases) {
    SCOPED_TRACE(c[0]);
    FlyStep(Vector3(3, c[0], 120), v);
    Vector3 p = transform->Position();
    EXPECT_FLOAT_EQ(p.y, c[1]);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 120.0f);
    EXPECT_EQ(body->Velocity(), v);
  }
}

TEST_F(CarTest, BoxColliderIsDroppedOnTheRoadPastTheRunUp) {
  engine::BoxCollider* box = car->boxCollider;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetGameObject(), car->GetGameObject());
  Steps(60);  // on its wheels at z = 50: the run-up keeps the box
  ASSERT_FALSE(car->IsAir());
  EXPECT_TRUE(box->Enabled());
  transform->SetPosition(Vector3(0, 0, 100.5f));
  Steps(1);  // on the road past z = 100
  EXPECT_FALSE(box->Enabled());
  Steps(30);
  EXPECT_FALSE(box->Enabled());
  EXPECT_NEAR(transform->Position().y, 0.0f, 0.05f);  // the wheels carry it
  transform->SetPosition(Vector3(0, 30, 200));  // up in the air
  Steps(1);
  EXPECT_FALSE(car->IsAir());  // the wheels report what the last world step found
  Steps(1);
  EXPECT_TRUE(car->IsAir());
  EXPECT_FALSE(box->Enabled());  // the rule reads the state of the step before
  Steps(1);
  EXPECT_TRUE(box->Enabled());
}

TEST_F(CarTest, AngleBandsKeepTheTargetNearLevel) {
  const float xy[][2] = {{0, 0}, {5, 5}, {10, 10}, {10.5f, 10}, {90, 10}, {179.9f, 10}, {180, 180},
                         {180.1f, 350}, {270, 350}, {349.9f, 350}, {350, 350}, {355, 355}};
  for (auto& c : xy) EXPECT_FLOAT_EQ(Car::LimitAngle(c[0], 10, 350), c[1]) << c[0];
  const float z[][2] = {{4, 4}, {5, 5}, {6, 5}, {179, 5}, {181, 355}, {354, 355}, {355, 355}, {356, 356}};
  for (auto& c : z) EXPECT_FLOAT_EQ(Car::LimitAngle(c[0], 5, 355), c[1]) << c[0];
}

TEST_F(CarTest, FlyingHighItAimsAlongItsFlight) {
  struct Case {
    const char* name;
    Vector3 velocity;
    Vector3 target;
  };
  const Case cases[] = {
      {"straight up: nose up by 10", Vector3(0, 30, 0), Vector3(350, 350, 0)},
      {"diving: nose down by 10", Vector3(0, -50, 50), Vector3(10, 0, 0)},
      {"gently climbing", Vector3(0, 5, 100), Vector3(360.0f - std::atan(0.05f) * engine::math::Rad2Deg, 0, 0)},
      {"to the right", Vector3(50, 0, 50), Vector3(0, 10, 0)},
      {"to the left", Vector3(-50, 0, 50), Vector3(0, 350, 0)},
      {"straight on", Vector3(0, 0, 50), Vector3(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transform->SetLocalRotation(engine::math::Identity());
    FlyStep(Vector3(0, 50, 300), c.velocity);
    Vector3 t = car->TargetAngles();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(engine::math::DeltaAngle(t[i], c.target[i]), 0.0f, 1e-3f) << i;
    EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 0.01f);
  }
}

TEST_F(CarTest, TurnsFifteenDegreesPerSecondTheShorterWay) {
  transform->SetLocalEulerAngles(Vector3(0, 20, 0));
  Vector3 left(-50, 0, 50);  // target yaw 350: the short way is through 0
  for (int i = 0; i < 10; ++i) FlyStep(Vector3(0, 50, 300), left);
  EXPECT_NEAR(transform->LocalEulerAngles().y, 17.0f, 1e-3f);  // 10 steps x 0.3 degrees
  for (int i = 0; i < 200; ++i) FlyStep(Vector3(0, 50, 300), left);
  EXPECT_NEAR(transform->LocalEulerAngles().y, 350.0f, 1e-3f);  // reached, and held
  EXPECT_NEAR(transform->LocalEulerAngles().x, 0.0f, 1e-3f);
}

TEST_F(CarTest, SlowHighFlightIsLeftAlone) {
  transform->SetLocalEulerAngles(Vector3(0, 20, 0));
  FlyStep(Vector3(0, 40, 300), Vector3(0, 0, 50));
  const float oldY = car->OldY();
  ASSERT_FLOAT_EQ(oldY, 40.0f);
  Vector3 before = transform->LocalEulerAngles();
  FlyStep(Vector3(0, 60, 300), Vector3(1, 3, 0));  // squared speed exactly 10
  EXPECT_EQ(transform->LocalEulerAngles(), before);
  EXPECT_FLOAT_EQ(car->OldY(), oldY);  // the step ended early
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 0.01f);
  FlyStep(Vector3(0, 60, 300), Vector3(1, 3, 0.1f));  // just above
  EXPECT_NE(transform->LocalEulerAngles(), before);
  EXPECT_FLOAT_EQ(car->OldY(), 60.0f);
}

TEST_F(CarTest, SpinLimitFollowsTheState) {
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 0.1f);  // as shown
  EXPECT_FLOAT_EQ(body->MaxDepenetrationVelocity(), 100000.0f);
  Steps(60);
  EXPECT_FALSE(car->IsAir());
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 2.0f);
  FlyStep(Vector3(0, 10.5f, 300), Vector3(0, 0, 50));
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 0.01f);
  FlyStep(Vector3(0, 10.0f, 300), Vector3(0, 0, 50));
  EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 2.0f);
  EXPECT_FLOAT_EQ(car->OldY(), 10.0f);
}

TEST_F(CarTest, InTheAirWhileTheVehicleIsOffOrHasNoGround) {
  EXPECT_TRUE(car->IsAir());  // as shown
  Steps(60);
  EXPECT_FALSE(car->IsAir());
  EXPECT_NEAR(car->NoOnGroundTime(), static_cast<float>(world.GetTime().fixedTime), 1e-4f);
  vehicle->SetEnabled(false);  // still on the road, but the controller is off
  Steps(1);
  EXPECT_TRUE(car->IsAir());
  vehicle->SetEnabled(true);
  Steps(30);
  EXPECT_FALSE(car->IsAir());
  transform->SetPosition(Vector3(0, 5, 60));
  Steps(2);
  EXPECT_TRUE(car->IsAir());
  car->SetNoOnGroundTime(1);  // as the launch kick does
  Steps(5);
  EXPECT_FLOAT_EQ(car->NoOnGroundTime(), 1.0f);  // kept while in the air
}

TEST_F(CarTest, ShowPlaysTheLightsAndKeepsTheCarData) {
  auto* lights = car->GetGameObject()->FindChild("Particles/chedeng")->GetComponent<engine::ParticleSystem>();
  EXPECT_TRUE(lights->IsPlaying());
  ASSERT_NE(car->CarData(), nullptr);
  EXPECT_EQ(car->CarData()->TypeId(), 10001);
  EXPECT_EQ(car->GetGameObject()->Name(), "[Entity 0]");
  LogCapture log;
  car->OnShow(std::any(42));
  EXPECT_EQ(car->CarData(), nullptr);
  EXPECT_TRUE(log.Contains("Entity data is invalid."));
  EXPECT_TRUE(log.Contains("BallData data is invalid."));
}

TEST_F(CarTest, ShowingTheCarAgainPutsItAtRest) {
  // The instance of the last run, as it ended: turned, tilted, sliding, spinning, the vehicle on.
  Steps(30);
  transform->SetPosition(Vector3(4, 3, 700));
  transform->SetEulerAngles(Vector3(20, 95, 10));
  body->SetVelocity(Vector3(3, -2, 40));
  body->SetAngularVelocity(Vector3(0.5f, 1.5f, 0.2f));
  vehicle->SetThrottleInput(1);
  vehicle->SetSteerInput(-0.7f);
  engine::Tweens::DORotate(*transform, Vector3(0, 45, 0), 1.0f);
  auto effect = [&](const char* name) {
    return car->GetGameObject()->FindChild(std::string("Particles/") + name)->GetComponent<engine::ParticleSystem>();
  };
  for (const char* name : {"wudihd", "AirParticle", "SpeedUpParticle", "PerfectParticle_new", "luodi"})
    effect(name)->Play();

  auto data = std::make_shared<Quellar::CarData>(-2, 10001, nullptr);
  data->SetPosition(Vector3(0, 0.6f, 70));
  car->OnShow(std::any(data));
  EXPECT_TRUE(body->IsKinematic());
  EXPECT_EQ(body->Velocity(), Vector3(0.0f));
  EXPECT_EQ(body->AngularVelocity(), Vector3(0.0f));
  EXPECT_FALSE(vehicle->Enabled());
  EXPECT_TRUE(car->IsAir());
  EXPECT_TRUE(car->boxCollider->Enabled());
  for (const char* name : {"wudihd", "AirParticle", "SpeedUpParticle", "PerfectParticle_new", "luodi"})
    EXPECT_FALSE(effect(name)->IsPlaying()) << name;
  EXPECT_TRUE(effect("chedeng")->IsPlaying());
  // It stays where the data puts it, facing down the road, however long the ready screen lasts.
  Steps(900);
  EXPECT_EQ(engine::Tweens::Count(car->GetGameObject()), 0);
  Vector3 p = transform->Position(), f = transform->Forward();
  EXPECT_NEAR(p.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.6f, 1e-4f);
  EXPECT_NEAR(p.z, 70.0f, 1e-4f);
  EXPECT_NEAR(f.x, 0.0f, 1e-5f);
  EXPECT_NEAR(f.y, 0.0f, 1e-5f);
  EXPECT_NEAR(f.z, 1.0f, 1e-5f);
}

TEST_F(CarTest, MutedMusicSilencesTheEngine) {
  auto* services = world.CreateObject("Services");
  auto* settings = services->AddComponent<framework::SettingComponent>();
  Quellar::GameEntryTestAccess::SetSetting(settings);
  for (bool muted : {true, false}) {
    settings->SetBool("Setting.MusicMuted", muted);
    Car* other = MakeCar(Vector3(10, 0.5f, 50));
    EXPECT_EQ(other->GetGameObject()->GetComponent<engine::EngineAudio>()->Enabled(), !muted);
  }
  Quellar::GameEntryTestAccess::SetSetting(nullptr);
}

}  // namespace run_test
