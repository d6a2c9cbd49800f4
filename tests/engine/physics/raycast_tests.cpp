// Ray queries: exact against boxes of any size, layer masks, triggers, an ignored body.
#include "physics_fixture.h"

namespace physics_test {

class RaycastTest : public PhysicsFixture {};

TEST_F(RaycastTest, HitsAreExactOnEveryShape) {
  struct Case {
    const char* name;
    Vector3 origin;
    Vector3 direction;
    bool hit;
    float distance;
    // Compared only when a hit is expected; the miss cases leave it zero.
    Vector3 normal;
  };
  // Ground: a 6000 x 0.02 x 6000 box with its top at y = 0; a sphere of radius 1 at (0, 5, 20);
  // a tessellated grid at y = -10 under x > 3500.
  PhysicsFixture::Ground(0.0f, Vector3(6000, 0.02f, 6000), "Slab");
  auto* ball = world.CreateObject("Ball");
  ball->GetTransform().SetPosition(Vector3(0, 5, 20));
  ball->AddComponent<engine::SphereCollider>()->SetRadius(1);
  auto* grid = GridGround(1000, 10);
  // The grid now covers x from 3500 to 4500 while the slab ends at x = 3000, so the ray at x =
  // 3600 can meet only the grid, 5 below its start.
  grid->GetTransform().SetPosition(Vector3(4000, -10, 0));
  // Distances are in world units even when the direction is not of unit length: (0, -1, 1) from y
  // = 1 reaches the slab after 1.41421, not 1. The slab's underside is at y = -0.02, which is 0.98
  // above a start at y = -1, and the sphere's near side is at z = 19, 9 from z = 10.
  const Case cases[] = {
      {"short wheel ray onto a huge thin slab", Vector3(2500, 0.3f, -2700), Vector3(0, -1, 0), true, 0.3f, Vector3(0, 1, 0)},
      {"slanted ray onto the slab", Vector3(0, 1, 0), Vector3(0, -1, 1), true, 1.41421f, Vector3(0, 1, 0)},
      {"from below, the slab's underside", Vector3(0, -1, 0), Vector3(0, 1, 0), true, 0.98f, Vector3(0, -1, 0)},
      {"sphere", Vector3(0, 5, 10), Vector3(0, 0, 1), true, 9.0f, Vector3(0, 0, -1)},
      {"grid beyond the slab", Vector3(3600, -5, 0), Vector3(0, -1, 0), true, 5.0f, Vector3(0, 1, 0)},
      {"upwards into nothing", Vector3(0, 1, 0), Vector3(0, 1, 0), false, 0, Vector3(0)},
      {"too short", Vector3(0, 2, 0), Vector3(0, -1, 0), false, 0, Vector3(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RaycastHit hit;
    // The std::string makes this a comparison of text, not of pointers. The limit of 1.5 ends the
    // ray above the slab, which is 2 away.
    bool got = physics->Raycast(c.origin, c.direction, c.name == std::string("too short") ? 1.5f : 100.0f, &hit);
    ASSERT_EQ(got, c.hit);
    if (!got) continue;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    // With unit normals the dot product is 1 only when both point the same way; a flipped one
    // would give -1.
    EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-3f);
  }
}

// The ray goes down the y axis through the car near y = 6, the trigger with its top at 4 and the
// floor at 0. Each query excludes some of them, so the object reported shows which filter worked.
TEST_F(RaycastTest, MasksTriggersAndIgnoredBodies) {
  auto* floor = PhysicsFixture::Ground();
  floor->SetLayer(9);
  auto* zone = Trigger("Zone", Vector3(0, 3, 0));
  auto* car = Box("Car", Vector3(0, 6, 0));
  Steps(1);
  engine::RaycastHit hit;
  const Vector3 from(0, 10, 0), down(0, -1, 0);
  ASSERT_TRUE(physics->Raycast(from, down, 100, &hit));
  EXPECT_EQ(hit.collider->GetGameObject(), car);
  EXPECT_EQ(hit.rigidbody, Body(car));
  // With the car's body ignored and triggers left out, only the floor remains. The next query
  // differs only in letting triggers count, and so stops at the zone.
  ASSERT_TRUE(physics->Raycast(from, down, 100, &hit, engine::Physics::kDefaultRaycastLayers,
                               engine::QueryTriggerInteraction::Ignore, Body(car)));
  EXPECT_EQ(hit.collider->GetGameObject(), floor);
  ASSERT_TRUE(physics->Raycast(from, down, 100, &hit, engine::Physics::kDefaultRaycastLayers,
                               engine::QueryTriggerInteraction::Collide, Body(car)));
  EXPECT_EQ(hit.collider->GetGameObject(), zone);
  // The mask has one bit for each layer. Nothing here is on layer 5, so the ray misses, while bit
  // 9 alone finds the floor beneath the car and the zone.
  EXPECT_FALSE(physics->Raycast(from, down, 100, &hit, 1u << 5, engine::QueryTriggerInteraction::Collide));
  EXPECT_TRUE(physics->Raycast(from, down, 100, &hit, 1u << 9));
  // A ray that starts inside a box does not hit that box.
  EXPECT_TRUE(physics->Raycast(Vector3(0, 6, 0), down, 100, &hit));
  EXPECT_EQ(hit.collider->GetGameObject(), floor);
  // Through the static helper on the current world.
  EXPECT_TRUE(engine::Physics::Raycast(from, down, &hit));
}

}  // namespace physics_test
