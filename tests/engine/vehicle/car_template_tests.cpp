// Every car template the Entity table names loads cleanly and has what the car logic and the
// vehicle need: the layers, the chassis box with the wheels' suspension tops inside it, the body
// hull, the engine sound and the six particle systems.
#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "vehicle_fixture.h"

namespace vehicle_test {

class CarTemplateTest : public VehicleFixture {};

TEST_F(CarTemplateTest, EveryCarLoadsWithItsParts) {
  std::vector<std::string> problems;
  int sink = engine::Log::AddSink([&](engine::LogLevel level, const std::string& line) {
    if (level >= engine::LogLevel::Warning) problems.push_back(line);
  });
  for (int i = 0; i < 100; ++i) {
    int shape = i / 5 + 1, paint = i % 5 + 1;  // car 10001 + i
    SCOPED_TRACE(CarAsset(shape, paint));
    engine::GameObject* car = Car(Vector3(0, 0, 500.0f * static_cast<float>(i)), shape, paint);
    char name[32];
    std::snprintf(name, sizeof name, "Car_%02d_%d", shape, paint);
    EXPECT_EQ(car->Name(), name);
    EXPECT_EQ(car->Layer(), 8);
    ASSERT_NE(Body(car), nullptr);
    EXPECT_EQ(Body(car)->DetectionMode(), engine::CollisionDetectionMode::Continuous);
    auto* box = car->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(car->GetComponent<engine::EngineAudio>(), nullptr);
    auto* v = Vehicle(car);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->WheelCount(), 4);
    Vector3 lo = box->Center() - box->Size() * 0.5f, hi = box->Center() + box->Size() * 0.5f;
    for (int w = 0; w < 4; ++w) {
      Vector3 p = v->GetWheel(w).position;
      EXPECT_TRUE(p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z)
          << "wheel " << w << " outside the chassis";
      EXPECT_NE(car->FindChild(v->GetWheel(w).name), nullptr);
    }
    engine::GameObject* body = car->FindChild("Body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Layer(), 13);
    auto* hull = body->GetComponent<engine::MeshCollider>();
    ASSERT_NE(hull, nullptr);
    EXPECT_TRUE(hull->Convex());
    for (const char* fx : {"chedeng", "SpeedUpParticle", "PerfectParticle_new", "AirParticle", "wudihd", "luodi"}) {
      engine::GameObject* g = car->FindChild(std::string("Particles/") + fx);
      ASSERT_NE(g, nullptr) << fx;
      auto* ps = g->GetComponent<engine::ParticleSystem>();
      ASSERT_NE(ps, nullptr) << fx;
      EXPECT_FALSE(ps->IsPlaying()) << fx;  // the game starts them
    }
    world.DestroyImmediate(car);
  }
  engine::Log::RemoveSink(sink);
  for (const auto& p : problems) ADD_FAILURE() << p;
}

}  // namespace vehicle_test
