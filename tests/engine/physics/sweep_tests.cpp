// Fast bodies never pass through the ground or a thin prop, and fast bodies still touch the
// triggers they fly through.
#include "physics_fixture.h"

namespace physics_test {

class SweepTest : public PhysicsFixture {};

TEST_F(SweepTest, FastBodiesNeverPassThroughThinGround) {
  struct Ground {
    const char* name;
    bool grid;
    Vector3 size;
  };
  const Ground grounds[] = {
      {"thin box", false, Vector3(4000, 0.2f, 4000)},
      {"very thin, very large box", false, Vector3(8000, 0.02f, 8000)},
      {"tessellated grid", true, Vector3(4000, 0, 4000)},
  };
  const float speeds[] = {60, 150, 300, 600};
  const Vector3 directions[] = {Vector3(0, -1, 0), engine::math::Normalized(Vector3(0, -1, 1)),
                                engine::math::Normalized(Vector3(0.3f, -0.2f, 1))};
  for (const Ground& gr : grounds)
    for (float speed : speeds)
      for (const Vector3& dir : directions) {
        SCOPED_TRACE(std::string(gr.name) + " at " + std::to_string(speed) + " along (" + std::to_string(dir.x) + ", " +
                     std::to_string(dir.y) + ", " + std::to_string(dir.z) + ")");
        engine::GameObject* ground = gr.grid ? GridGround(gr.size.x, 40) : PhysicsFixture::Ground(0.0f, gr.size);
        auto* car = Box("Car", Vector3(0, 12, -200), Vector3(2, 1, 4), 1000);
        Body(car)->SetDetectionMode(engine::CollisionDetectionMode::Continuous);
        Steps(1);
        Body(car)->SetVelocity(dir * speed);
        float lowest = 1e9f;
        for (int i = 0; i < 100; ++i) {
          Steps(1);
          lowest = std::min(lowest, car->GetTransform().Position().y);
        }
        EXPECT_GT(lowest, -0.5f);  // the centre never got through (a brick this fast may tumble on)
        EXPECT_GT(car->GetTransform().Position().y, 0.0f);
        world.DestroyImmediate(car);
        world.DestroyImmediate(ground);
      }
}

TEST_F(SweepTest, SlidingFastOverMeshSeamsStaysDown) {
  // 50-unit cells: a seam every few steps. Inner edges must not kick the box up.
  GridGround(4000, 80);
  auto* box = Box("Sled", Vector3(0, 0.5f, -1500), Vector3(2, 1, 4), 1000);
  Body(box)->SetConstraints(engine::kFreezeRotation);
  box->GetComponent<engine::BoxCollider>()->SetMaterial(engine::PhysicsMaterial{"Ice", 0.0f, 0.0f});
  Steps(20);
  Body(box)->SetVelocity(Vector3(40, 0, 300));
  float highest = 0;
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    highest = std::max(highest, box->GetTransform().Position().y);
  }
  EXPECT_GT(box->GetTransform().Position().z, -700.0f);
  EXPECT_LT(highest, 0.6f);
}

TEST_F(SweepTest, FastBodiesStopAtAThinWall) {
  auto* wall = world.CreateObject("Wall");
  wall->GetTransform().SetPosition(Vector3(0, 2, 60));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(30, 6, 0.1f));
  for (float speed : {100.0f, 300.0f, 900.0f}) {
    SCOPED_TRACE(speed);
    auto* car = Box("Car", Vector3(0, 2, 0), Vector3(2, 1, 4), 1000);
    Body(car)->SetUseGravity(false);
    Body(car)->SetDetectionMode(engine::CollisionDetectionMode::Continuous);
    Steps(1);
    Body(car)->SetVelocity(Vector3(0, 0, speed));
    for (int i = 0; i < 60; ++i) Steps(1);
    EXPECT_LT(car->GetTransform().Position().z, 60.0f);
    EXPECT_GT(car->GetTransform().Position().z, 55.0f);
    world.DestroyImmediate(car);
  }
}

TEST_F(SweepTest, DiscreteBodiesAreNotSwept) {
  // The sweep is what keeps the fast body out: without it a 0.1 wall does not stop 300 u/s.
  auto* wall = world.CreateObject("Wall");
  wall->GetTransform().SetPosition(Vector3(0, 2, 60));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(30, 6, 0.1f));
  auto* car = Box("Car", Vector3(0, 2, 2), Vector3(2, 1, 1), 1000);  // never overlapping at a step's end
  Body(car)->SetUseGravity(false);
  Steps(1);
  Body(car)->SetVelocity(Vector3(0, 0, 300));
  Steps(30);
  EXPECT_GT(car->GetTransform().Position().z, 60.0f);
  EXPECT_EQ(physics->SweepClampCount(), 0);
}

TEST_F(SweepTest, FastBodiesTouchTheTriggersTheyFlyThrough) {
  auto* coin = Trigger("Coin", Vector3(0, 1, 50), Vector3(1, 1, 0.5f));
  auto* log = coin->AddComponent<ContactLog>();
  auto* car = Box("Car", Vector3(0, 1, 0), Vector3(2, 1, 4), 1000);
  Body(car)->SetUseGravity(false);
  Body(car)->SetDetectionMode(engine::CollisionDetectionMode::Continuous);
  Steps(1);
  Body(car)->SetVelocity(Vector3(0, 0, 400));  // 8 units a step: never overlapping at a step's end
  Steps(20);
  EXPECT_GT(car->GetTransform().Position().z, 100.0f);  // not stopped
  EXPECT_EQ(log->Count("TriggerEnter"), 1);
  EXPECT_EQ(log->Count("TriggerExit"), 1);
}

}  // namespace physics_test
