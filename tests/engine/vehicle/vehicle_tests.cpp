// The vehicle kit with the real car templates: resting on the wheels, landings, driving and
// steering, ground materials, the disabled controller, the ground-contact flag.
#include <cmath>

#include "vehicle_fixture.h"

namespace vehicle_test {

using engine::math::Magnitude;

class VehicleTest : public VehicleFixture {
 protected:
  static float Heading(engine::GameObject* car) {
    Vector3 f = car->GetTransform().Forward();
    return std::atan2(f.x, f.z) * engine::math::Rad2Deg;
  }
  static float Uprightness(engine::GameObject* car) { return car->GetTransform().Up().y; }
};

TEST_F(VehicleTest, EveryShapeComesToRestOnItsWheels) {
  Tiles(1, 1);
  for (int shape = 1; shape <= 20; ++shape) {
    SCOPED_TRACE(shape);
    auto* car = Car(Vector3(0, 3, 0), shape, 1 + shape % 5);
    Steps(200);
    EXPECT_EQ(Vehicle(car)->GroundedWheelCount(), 4);
    EXPECT_NEAR(car->GetTransform().Position().y, 0.0f, 0.05f);  // the origin rests on the road
    EXPECT_LT(Magnitude(Body(car)->Velocity()), 0.3f);
    EXPECT_GT(Uprightness(car), 0.999f);
    // Only the wheels carry it: the chassis box is off the road.
    engine::RaycastHit hit;
    ASSERT_TRUE(physics->Raycast(car->GetTransform().Position() + Vector3(0, 5, 0), Vector3(0, -1, 0), 10, &hit));
    EXPECT_EQ(hit.rigidbody, Body(car));
    world.DestroyImmediate(car);
  }
}

TEST_F(VehicleTest, LandsStablyFromAHighJump) {
  Tiles(3, 6);
  struct Case {
    int shape;
    Vector3 tilt;  // pitch, yaw, roll at the top
    Vector3 velocity;
  };
  const Case cases[] = {
      {1, Vector3(8, 0, 4), Vector3(0, -20, 80)},
      {6, Vector3(-10, 5, 0), Vector3(10, -40, 150)},
      {13, Vector3(5, -10, -6), Vector3(-20, -60, 120)},
      {14, Vector3(0, 0, 10), Vector3(0, -30, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    auto* car = Car(Vector3(0, 150, 0), c.shape);
    car->GetTransform().SetEulerAngles(c.tilt);
    Steps(1);
    Body(car)->SetVelocity(c.velocity);
    Body(car)->SetDrag(0.15f);
    int touchdown = -1;
    for (int i = 0; i < 600 && touchdown < 0; ++i) {
      Steps(1);
      if (Vehicle(car)->IsGrounded()) touchdown = i;
    }
    ASSERT_GE(touchdown, 0);
    float lowest = 1e9f, leastUpright = 1;
    for (int i = 0; i < 100; ++i) {
      Steps(1);
      lowest = std::min(lowest, Body(car)->WorldCenterOfMass().y);
      leastUpright = std::min(leastUpright, Uprightness(car));
    }
    EXPECT_GT(lowest, -0.2f);       // the centre of mass never gets below the road
    EXPECT_GT(leastUpright, 0.8f);  // never on its side
    EXPECT_EQ(Vehicle(car)->GroundedWheelCount(), 4);
    EXPECT_GT(Uprightness(car), 0.995f);
    world.DestroyImmediate(car);
  }
}

// A car that ends on its side or roof near the ground rolls back onto its wheels after a moment,
// with the run's spin limit; without the assist it stays where it fell.
TEST_F(VehicleTest, RightingPutsACarOnItsSideOrRoofBackOnItsWheels) {
  Tiles(3, 3);
  struct Case {
    const char* what;
    int shape;
    Vector3 tilt;      // pitch, yaw, roll as it drops
    Vector3 velocity;  // at the drop
    bool assist;
  };
  const Case cases[] = {
      {"racer on its roof", 1, Vector3(0, 0, 180), Vector3(0.0f), true},
      {"van on its left side", 5, Vector3(0, 30, 90), Vector3(0.0f), true},
      {"buggy on its right side", 3, Vector3(0, 0, -90), Vector3(0.0f), true},
      {"pickup on its roof, nose down", 4, Vector3(25, 0, 170), Vector3(0.0f), true},
      {"racer sliding on its roof", 1, Vector3(0, 0, 180), Vector3(0, 0, 25), true},
      {"racer on its roof, no assist", 1, Vector3(0, 0, 180), Vector3(0.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* car = Car(Vector3(0, 2.5f, -200), c.shape);
    auto* v = Vehicle(car);
    if (!c.assist) {
      auto settings = v->GetSettings();
      settings.rightingStrength = 0.0f;
      v->SetSettings(settings);
    }
    ASSERT_EQ(v->GetSettings().rightingStrength > 0.0f, c.assist);
    car->GetTransform().SetEulerAngles(c.tilt);
    Body(car)->SetMaxAngularVelocity(2);  // as during a run
    Steps(1);
    Body(car)->SetVelocity(c.velocity);
    Steps(25);  // half a second: down and lying there, a crash to see
    EXPECT_LT(Uprightness(car), 0.3f);
    int righted = -1;
    for (int i = 0; i < 250 && righted < 0; ++i) {  // five seconds
      Steps(1);
      if (Uprightness(car) > 0.95f && v->GroundedWheelCount() == 4) righted = i;
    }
    if (!c.assist) {
      EXPECT_LT(righted, 0);
      EXPECT_LT(Uprightness(car), 0.3f);
    } else {
      ASSERT_GE(righted, 0);
      EXPECT_LT(righted, 150);  // within three seconds of lying there
      Steps(100);               // and it stays on its wheels, at rest on the road
      EXPECT_GT(Uprightness(car), 0.99f);
      EXPECT_EQ(v->GroundedWheelCount(), 4);
      EXPECT_FALSE(v->IsRighting());
      EXPECT_NEAR(car->GetTransform().Position().y, 0.0f, 0.1f);
    }
    world.DestroyImmediate(car);
  }
}

// Only a car on the ground is righted: one tumbling through the air tumbles on, the same with the
// assist as without, and an upright car driving and steering is never touched.
TEST_F(VehicleTest, RightingLeavesFlightAndUprightDrivingAlone) {
  Tiles(3, 6);
  auto rollAtTouchdown = [&](bool assist) {
    auto* car = Car(Vector3(0, 40, 0));
    auto* v = Vehicle(car);
    auto settings = v->GetSettings();
    if (!assist) settings.rightingStrength = 0.0f;
    v->SetSettings(settings);
    car->GetTransform().SetEulerAngles(Vector3(0, 0, 150));
    Steps(1);
    Body(car)->SetAngularVelocity(Vector3(0, 0, 3));
    bool righting = false;
    while (Body(car)->WorldCenterOfMass().y > 2.0f) {
      Steps(1);
      righting = righting || v->IsRighting();
    }
    EXPECT_FALSE(righting);
    float roll = Uprightness(car);
    world.DestroyImmediate(car);
    return roll;
  };
  EXPECT_NEAR(rollAtTouchdown(true), rollAtTouchdown(false), 1e-3f);

  auto* car = Car(Vector3(0, 0.5f, 0));
  auto* v = Vehicle(car);
  Steps(50);
  v->SetThrottleInput(1);
  bool righting = false;
  for (int i = 0; i < 500; ++i) {  // ten seconds of weaving at full throttle
    v->SetSteerInput((i / 60) % 2 ? 1.0f : -1.0f);
    Steps(1);
    righting = righting || v->IsRighting();
  }
  EXPECT_FALSE(righting);
  EXPECT_GT(Uprightness(car), 0.95f);
}

TEST_F(VehicleTest, DrivesAndSteersAcrossTheGround) {
  Tiles(5, 8);
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    auto* car = Car(Vector3(0, 0.5f, 0));
    Steps(50);
    auto* v = Vehicle(car);
    // The wheels straight from the input (the cars ship with a held heading, tested below).
    auto settings = v->GetSettings();
    settings.headingLimit = 0.0f;
    v->SetSettings(settings);
    v->SetThrottleInput(1);
    Steps(200);
    float speed = v->ForwardSpeed();
    EXPECT_GT(speed, 60.0f);  // a toy racer: quick off the line
    // Steer towards a heading of 60 degrees, then hold it, until half of a 1500-wide ground is crossed.
    int steps = 0;
    float leastUpright = 1;
    while (side * car->GetTransform().Position().x < 750 && steps < 1000) {
      float error = side * 60.0f - Heading(car);
      v->SetSteerInput(std::clamp(error / 20.0f, -1.0f, 1.0f));
      Steps(1);
      ++steps;
      leastUpright = std::min(leastUpright, Uprightness(car));
    }
    EXPECT_LT(steps, 750);  // within 15 seconds
    EXPECT_GT(leastUpright, 0.95f);
    EXPECT_EQ(v->GroundedWheelCount(), 4);
    world.DestroyImmediate(car);
  }
}

// The shipped cars hold a heading: full lock asks for the heading limit off the road's direction,
// letting go straightens the car along the road, and a car knocked sideways (a wall, a landing
// at an angle) recovers instead of spinning.
TEST_F(VehicleTest, SteeringHoldsAHeadingAndLettingGoStraightens) {
  Tiles(5, 8);
  struct Case {
    const char* what;
    float startYaw;  // degrees off +z when the throttle opens
    float input;     // steering held for the whole case
    float settle;    // heading it must settle at
  };
  const Case cases[] = {
      {"full lock right", 0.0f, 1.0f, 0.0f},
      {"full lock left", 0.0f, -1.0f, 0.0f},
      {"let go while yawed right", 40.0f, 0.0f, 0.0f},
      {"let go while yawed left", -40.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* car = Car(Vector3(0, 0.5f, 0));
    auto* v = Vehicle(car);
    float limit = v->GetSettings().headingLimit;
    ASSERT_GT(limit, 5.0f);
    Steps(50);
    v->SetThrottleInput(1);
    Steps(100);  // up to speed straight ahead
    car->GetTransform().SetRotation(engine::math::Euler(0, c.startYaw, 0));
    Body(car)->SetAngularVelocity(Vector3(0.0f));
    v->SetSteerInput(c.input);
    float largest = 0;
    for (int i = 0; i < 250; ++i) {  // five seconds
      Steps(1);
      largest = std::max(largest, std::fabs(Heading(car)));
    }
    float want = c.input * limit + c.settle;
    EXPECT_NEAR(Heading(car), want, 3.0f);
    EXPECT_LT(largest, std::max(std::fabs(c.startYaw), limit) + 5.0f);  // no spin past where it began
    EXPECT_GT(Uprightness(car), 0.95f);
    EXPECT_GT(v->ForwardSpeed(), 20.0f);
    world.DestroyImmediate(car);
  }
}

TEST_F(VehicleTest, SandSlowsTheCarByItsDrag) {
  auto* manager = world.CreateObject("GroundMaterials")->AddComponent<engine::GroundMaterialManager>();
  manager->GroundMaterials().push_back({"Sand", 0.3f, 1.0f});
  Tiles(3, 6, "Road", 250.0f);  // road up to z = 250, sand after
  auto speedAfterSand = [&](float drag) {
    manager->SetDrag("Sand", drag);
    auto* car = Car(Vector3(0, 0.5f, 0));
    Steps(20);
    Vehicle(car)->SetThrottleInput(1);
    while (car->GetTransform().Position().z < 250) Steps(1);
    Steps(150);
    float s = Vehicle(car)->ForwardSpeed();
    world.DestroyImmediate(car);
    return s;
  };
  float road = speedAfterSand(0.0f);
  float sandSkill = speedAfterSand(0.1f);
  float sand = speedAfterSand(0.3f);
  EXPECT_LT(sand, 0.8f * road);
  EXPECT_LT(sand, sandSkill);
  EXPECT_LT(sandSkill, road);
}

TEST_F(VehicleTest, DisabledItAppliesNoWheelForces) {
  Tiles(1, 1);
  auto* car = Car(Vector3(0, 0.5f, 0));
  auto* v = Vehicle(car);
  Steps(100);
  ASSERT_TRUE(v->IsGrounded());
  v->SetThrottleInput(1);
  v->SetEnabled(false);
  Steps(100);
  EXPECT_FALSE(v->IsGrounded());
  EXPECT_LT(car->GetTransform().Position().y, -0.2f);  // down on its chassis
  EXPECT_LT(std::fabs(car->GetTransform().Position().z), 0.05f);  // no drive
  v->SetThrottleInput(0);
  v->SetEnabled(true);
  Steps(100);
  EXPECT_EQ(v->GroundedWheelCount(), 4);
  EXPECT_NEAR(car->GetTransform().Position().y, 0.0f, 0.05f);
}

TEST_F(VehicleTest, GroundFlagFollowsTheWheels) {
  Tiles(1, 1);  // ground from z = -250 to 250
  auto* car = Car(Vector3(0, 0.5f, 0));
  auto* v = Vehicle(car);
  Steps(60);
  EXPECT_TRUE(v->IsGrounded());
  car->GetTransform().SetPosition(Vector3(0, 5, 0));
  Steps(1);
  EXPECT_FALSE(v->IsGrounded());
  Steps(100);
  EXPECT_TRUE(v->IsGrounded());
  // Front wheels over the edge of the ground: two wheels still touch, the flag stays up.
  car->GetTransform().SetPosition(Vector3(0, 0.0f, 249.0f));
  Body(car)->SetVelocity(Vector3(0));
  Steps(1);
  EXPECT_EQ(v->GroundedWheelCount(), 2);
  EXPECT_TRUE(v->IsGrounded());
  EXPECT_FALSE(v->GetWheelState(0).grounded);
  EXPECT_TRUE(v->GetWheelState(2).grounded);
}

TEST_F(VehicleTest, WheelsRideOnSolidGroundOnly) {
  Tiles(1, 1);
  // A trigger volume around the wheels and a collider on a layer the car ignores.
  auto* zone = world.CreateObject("Zone");
  zone->GetTransform().SetPosition(Vector3(0, 0.5f, 0));
  auto* z = zone->AddComponent<engine::BoxCollider>();
  z->SetSize(Vector3(10, 1, 10));
  z->SetIsTrigger(true);
  auto* ghost = world.CreateObject("Ghost");
  ghost->SetLayer(20);
  ghost->GetTransform().SetPosition(Vector3(0, 0.2f, 0));
  ghost->AddComponent<engine::BoxCollider>()->SetSize(Vector3(10, 0.2f, 10));
  engine::Physics::IgnoreLayerCollision(8, 20);
  auto* car = Car(Vector3(0, 2, 0));
  Steps(150);
  EXPECT_NEAR(car->GetTransform().Position().y, 0.0f, 0.05f);
  engine::GameObject* tile = world.Find("Tile");
  ASSERT_NE(tile, nullptr);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Vehicle(car)->GetWheelState(i).groundId, tile->GetComponent<engine::MeshCollider>()->SerialId());
    EXPECT_EQ(Vehicle(car)->GetWheelState(i).groundMaterial, "Road");
  }
}

// The road streams in and out while the car drives: unloading the ground under the wheels must
// leave the controller with nothing of it (this read freed memory under the sanitizer build).
TEST_F(VehicleTest, GroundUnloadedUnderTheDrivingCar) {
  auto* manager = world.CreateObject("GroundMaterials")->AddComponent<engine::GroundMaterialManager>();
  manager->GroundMaterials().push_back({"Sand", 0.3f, 0.8f});
  Tiles(1, 2, "Sand");
  for (engine::GameObject* g : world.RootObjects())
    if (g->Name() == "Tile") g->SetSceneName("Ground1");
  auto* car = Car(Vector3(0, 0.5f, 0));
  auto* v = Vehicle(car);
  Steps(30);
  v->SetThrottleInput(1);
  Steps(30);
  ASSERT_EQ(v->GroundedWheelCount(), 4);
  ASSERT_EQ(v->GetWheelState(0).groundMaterial, "Sand");

  world.UnloadScene("Ground1");
  Steps(1);  // the frame that frees the tiles ...
  Steps(1);  // ... and the step after it, which used to read the freed collider
  ASSERT_EQ(world.Find("Tile"), nullptr);
  for (int i = 0; i < v->WheelCount(); ++i) {
    EXPECT_EQ(v->GetWheelState(i).groundId, 0u);
    EXPECT_EQ(v->GetWheelState(i).groundMaterial, "");
  }
  EXPECT_FALSE(v->IsGrounded());

  // New ground loaded in its place: the car lands on it and reads its material.
  Tiles(1, 2, "Road");
  const float z = car->GetTransform().Position().z;
  car->GetTransform().SetPosition(Vector3(0, 0.5f, z));
  Steps(60);
  EXPECT_EQ(v->GroundedWheelCount(), 4);
  EXPECT_EQ(v->GetWheelState(0).groundMaterial, "Road");
}

TEST_F(VehicleTest, EngineSoundFollowsSpeed) {
  Tiles(1, 2);
  auto* car = Car(Vector3(0, 0.5f, 0));
  auto* audio = car->GetComponent<engine::EngineAudio>();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->Clip(), "engine_loop");
  Steps(60);
  float idle = audio->Pitch();
  float idleVolume = audio->Volume();
  EXPECT_NEAR(idle, audio->MinPitch(), 0.05f);
  Vehicle(car)->SetThrottleInput(1);
  Steps(200);
  EXPECT_GT(audio->Pitch(), idle + 0.5f);
  // Louder with speed (the template's levels leave the mix headroom: idle 0.15, full 0.4).
  EXPECT_GT(audio->Volume(), idleVolume * 1.5f);
  audio->SetEnabled(false);
  EXPECT_EQ(audio->Volume(), 0.0f);
  EXPECT_FALSE(audio->IsPlaying());
}

TEST_F(VehicleTest, WheelModelsFollowTheSuspension) {
  Tiles(1, 1);
  auto* car = Car(Vector3(0, 0.5f, 0));
  Vehicle(car)->SetSteerInput(1);
  Steps(60);
  auto* front = car->FindChild("WheelFL");
  auto* rear = car->FindChild("WheelRL");
  ASSERT_NE(front, nullptr);
  float radius = Vehicle(car)->GetWheel(0).radius;
  EXPECT_NEAR(front->GetTransform().Position().y, radius, 0.03f);  // touching the road
  Vector3 f = front->GetTransform().Forward();
  // Steered right, at standstill to the full wheel angle.
  EXPECT_GT(std::atan2(f.x, f.z) * engine::math::Rad2Deg, Vehicle(car)->GetSettings().maxSteerAngle * 0.9f);
  Vector3 r = rear->GetTransform().Forward();
  EXPECT_NEAR(std::atan2(r.x, r.z), 0.0f, 0.01f);
}

TEST(GroundMaterialManagerTest, MaterialsDragsAndCleanUp) {
  engine::World world(std::make_unique<engine::TestClock>());
  auto* m = world.CreateObject("GroundMaterials")->AddComponent<engine::GroundMaterialManager>();
  m->Deserialize(nlohmann::json::parse(
      R"({"materials": [{"physicMaterial": "Sand", "drag": 0.3, "grip": 0.7}, {"drag": 5}, {"physicMaterial": "Grass", "drag": 0.05}]})"));
  ASSERT_EQ(m->GroundMaterials().size(), 2u);  // the nameless one is skipped
  EXPECT_EQ(engine::GroundMaterialManager::Of(&world), m);
  ASSERT_NE(m->Find("Sand"), nullptr);
  EXPECT_FLOAT_EQ(m->Find("Sand")->grip, 0.7f);
  EXPECT_EQ(m->Find("Road"), nullptr);
  EXPECT_EQ(m->Find(""), nullptr);
  EXPECT_EQ(m->SetDrag("Sand", 0.1f), 1);
  EXPECT_FLOAT_EQ(m->Find("Sand")->drag, 0.1f);
  for (int i = 0; i < engine::GroundMaterialManager::kMaxSkidMarks + 10; ++i)
    m->AddSkidMark(engine::SkidMark{Vector3(static_cast<float>(i), 0, 0), Vector3(0, 1, 0), 1, 0});
  auto marks = m->SkidMarks();
  ASSERT_EQ(marks.size(), static_cast<size_t>(engine::GroundMaterialManager::kMaxSkidMarks));
  EXPECT_FLOAT_EQ(marks.front().point.x, 10.0f);  // the oldest were dropped
  int generation = m->Generation();
  m->CleanUp();
  EXPECT_TRUE(m->SkidMarks().empty());
  EXPECT_EQ(m->Generation(), generation + 1);
  m->SetEnabled(false);
  EXPECT_EQ(engine::GroundMaterialManager::Of(&world), nullptr);
}

}  // namespace vehicle_test
