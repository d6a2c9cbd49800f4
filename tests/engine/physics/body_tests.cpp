// Rigid bodies: resting, drag, spin and push-out limits, kinematic bodies, scale, teleports.
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {

using engine::math::Magnitude;

class BodyTest : public PhysicsFixture {};

TEST_F(BodyTest, ShapesComeToRestOnTheGround) {
  struct Case {
    const char* name;
    bool grid;      // tessellated mesh ground instead of a box
    bool sphere;
    Vector3 scale;  // of the falling object
    float restY;    // expected height of its origin
  };
  const Case cases[] = {
      {"box on box", false, false, Vector3(1), 0.5f},
      {"box on grid", true, false, Vector3(1), 0.5f},
      {"sphere on grid", true, true, Vector3(1), 0.5f},
      {"scaled box", false, false, Vector3(2, 3, 2), 1.5f},
      {"scaled sphere", true, true, Vector3(1, 4, 1), 2.0f},  // radius follows the largest axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* ground = c.grid ? GridGround(200, 8) : Ground();
    auto* g = world.CreateObject(c.name);
    g->GetTransform().SetPosition(Vector3(0, 6, 0));
    g->GetTransform().SetLocalScale(c.scale);
    if (c.sphere) g->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    else g->AddComponent<engine::BoxCollider>();
    auto* rb = g->AddComponent<engine::Rigidbody>();
    Steps(250);
    EXPECT_NEAR(g->GetTransform().Position().y, c.restY, 0.06f);
    EXPECT_LT(Magnitude(rb->Velocity()), 0.2f);
    world.DestroyImmediate(g);
    world.DestroyImmediate(ground);
  }
}

TEST_F(BodyTest, DragScalesVelocityEveryStepNeverBelowZero) {
  const float cases[][2] = {{0, 1.0f}, {0.5f, 0.99f}, {10, 0.8f}, {49.99f, 0.0002f}, {50, 0}, {80, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c[0]);
    auto* g = Box("Box", Vector3(0, 10, 0));
    auto* rb = Body(g);
    rb->SetUseGravity(false);
    rb->SetDrag(c[0]);
    Steps(1);  // enters the world
    rb->SetVelocity(Vector3(10, 0, 0));
    Steps(1);
    EXPECT_NEAR(rb->Velocity().x, 10.0f * c[1], 1e-3f);
    EXPECT_GE(rb->Velocity().x, 0.0f);
    world.DestroyImmediate(g);
  }
}

TEST_F(BodyTest, SpinIsClampedToTheMaximumAngularVelocity) {
  auto* g = Box("Box", Vector3(0, 10, 0));
  auto* rb = Body(g);
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  Steps(1);
  rb->SetMaxAngularVelocity(2.0f);
  rb->SetAngularVelocity(Vector3(0, 20, 0));
  EXPECT_NEAR(Magnitude(rb->AngularVelocity()), 2.0f, 1e-4f);
  rb->AddTorque(Vector3(0, 500, 0), engine::ForceMode::Impulse);  // spun up again behind the setter's back
  Steps(1);
  EXPECT_NEAR(Magnitude(rb->AngularVelocity()), 2.0f, 1e-3f);
  rb->SetMaxAngularVelocity(0.01f);
  Steps(1);
  EXPECT_NEAR(Magnitude(rb->AngularVelocity()), 0.01f, 1e-4f);
}

TEST_F(BodyTest, SpinIsClampedAfterContactsToo) {
  // A box landing on an edge is spun by the contact; the limit holds after the solver.
  Ground();
  auto* g = Box("Box", Vector3(0, 1.2f, 0));
  g->GetTransform().SetEulerAngles(Vector3(0, 0, 30));
  auto* rb = Body(g);
  rb->SetMaxAngularVelocity(0.5f);
  rb->SetVelocity(Vector3(0, -20, 0));
  float worst = 0;
  for (int i = 0; i < 40; ++i) {
    Steps(1);
    worst = std::max(worst, Magnitude(rb->AngularVelocity()));
  }
  EXPECT_LE(worst, 0.5f + 1e-3f);
}

TEST_F(BodyTest, DepenetrationIsLimitedPerBody) {
  // Two boxes start half a unit deep in the ground; only the speed at which they are pushed out differs.
  Ground();
  auto* slow = Box("Slow", Vector3(-5, 0.0f, 0));
  auto* fast = Box("Fast", Vector3(5, 0.0f, 0));
  Body(slow)->SetMaxDepenetrationVelocity(0.5f);
  Steps(5);
  float slowRise = slow->GetTransform().Position().y;
  float fastRise = fast->GetTransform().Position().y;
  EXPECT_LE(slowRise, 5 * 0.02f * 0.5f + 0.1f);  // the contact's own bias may add a little
  EXPECT_GT(fastRise, slowRise + 0.1f);
  Steps(200);
  EXPECT_NEAR(fast->GetTransform().Position().y, 0.5f, 0.06f);
}

TEST_F(BodyTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
  Ground();
  auto* pusher = Box("Pusher", Vector3(-3, 1.0f, 0), Vector3(1, 2, 4));
  Body(pusher)->SetIsKinematic(true);
  auto* box = Box("Box", Vector3(0, 0.5f, 0));
  Steps(30);
  EXPECT_FLOAT_EQ(pusher->GetTransform().Position().y, 1.0f);  // no gravity on kinematic bodies
  for (int i = 0; i < 100; ++i) {
    pusher->GetTransform().SetPosition(Vector3(-3 + 0.05f * static_cast<float>(i + 1), 1.0f, 0));
    Steps(1);
  }
  EXPECT_FLOAT_EQ(pusher->GetTransform().Position().x, 2.0f);
  EXPECT_GT(box->GetTransform().Position().x, 2.4f);  // pushed ahead of it
}

TEST_F(BodyTest, GravityFreezeAndTeleports) {
  Ground();
  auto* floating = Box("Floating", Vector3(0, 5, 0));
  Body(floating)->SetUseGravity(false);
  auto* frozen = Box("Frozen", Vector3(3, 3, 0));
  Body(frozen)->SetConstraints(engine::kFreezeRotation);
  Steps(5);
  Body(frozen)->AddTorque(Vector3(50, 50, 50), engine::ForceMode::Impulse);
  Steps(60);
  EXPECT_NEAR(floating->GetTransform().Position().y, 5.0f, 1e-4f);
  EXPECT_LT(engine::math::AngleBetween(frozen->GetTransform().Rotation(), engine::math::Identity()), 0.01f);

  // Game code moves a moving body: it continues from there with its velocity.
  Body(floating)->SetVelocity(Vector3(0, 0, 2));
  floating->GetTransform().SetPosition(Vector3(10, 8, 0));
  Steps(1);
  EXPECT_NEAR(floating->GetTransform().Position().x, 10.0f, 1e-4f);
  EXPECT_NEAR(floating->GetTransform().Position().z, 0.04f, 1e-3f);
  EXPECT_NEAR(Body(floating)->Velocity().z, 2.0f, 1e-4f);
}

TEST_F(BodyTest, CentreOfMassFromCollidersOrSet) {
  // A body whose collider sits off its origin: the origin is where the object is, the centre of mass
  // where the collider is.
  Ground();
  auto* g = world.CreateObject("Offset");
  g->GetTransform().SetPosition(Vector3(0, 5, 0));
  auto* box = g->AddComponent<engine::BoxCollider>();
  box->SetCenter(Vector3(0, 1, 0));
  auto* rb = g->AddComponent<engine::Rigidbody>();
  Steps(200);
  EXPECT_NEAR(g->GetTransform().Position().y, -0.5f, 0.06f);
  EXPECT_NEAR(rb->WorldCenterOfMass().y, 0.5f, 0.06f);
  rb->SetCenterOfMass(Vector3(0, 0.5f, 0));
  Steps(10);
  EXPECT_NEAR(rb->WorldCenterOfMass().y, 0.0f, 0.06f);
  EXPECT_NEAR(g->GetTransform().Position().y, -0.5f, 0.06f);  // the shape did not move
}

TEST_F(BodyTest, CollidersThatChangeRebuildTheBody) {
  Ground();
  auto* g = Box("Box", Vector3(0, 3, 0));
  auto* child = world.CreateObject("Bottom", g);
  child->GetTransform().SetLocalPosition(Vector3(0, -1, 0));
  child->AddComponent<engine::BoxCollider>();
  Steps(150);
  EXPECT_NEAR(g->GetTransform().Position().y, 1.5f, 0.06f);  // stands on its child
  child->GetComponent<engine::BoxCollider>()->SetEnabled(false);
  Steps(150);
  EXPECT_NEAR(g->GetTransform().Position().y, 0.5f, 0.06f);  // then on itself
  g->GetComponent<engine::BoxCollider>()->SetSize(Vector3(1, 3, 1));
  Steps(150);
  EXPECT_NEAR(g->GetTransform().Position().y, 1.5f, 0.06f);
  g->GetTransform().SetLocalScale(Vector3(1, 2, 1));
  Steps(150);
  EXPECT_NEAR(g->GetTransform().Position().y, 3.0f, 0.06f);
}

}  // namespace physics_test
