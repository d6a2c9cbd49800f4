// The side walls' particle flash and the boundary volume that hides entities leaving it.
#include "car_fixture.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/resource/resource_component.h"
#include "game/run/air_wall_helper.h"
#include "game/run/ground.h"
#include "game/run/hide_by_boundary.h"

namespace run_test {

// Exercises two trigger and collision components in a small physics world by moving bodies and
// stepping. The first fixture drives a box into a wall and watches the helper's collided flag
// together with a separate particle object: the flag rises with the flash and has to fall, when
// contact ends, before another flash can come. The second fixture moves objects out of a trigger
// volume and checks whether they are hidden through the entity service or destroyed. In both,
// results are read after physics steps, since contacts and exits are reported there.
class AirWallTest : public CarFixture {
 protected:
  // The wall is 1 thick and centred at x = 10, so its near face is at 9.5. The car is 2 wide and
  // centred at 0, which leaves a gap of 8.5 and no contact at the start.
  void SetUp() override {
    wall = world.CreateObject("Wall");
    wall->GetTransform().SetPosition(Vector3(10, 2, 0));
    wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(1, 4, 40));
    helper = wall->AddComponent<Quellar::AirWallHelper>();
    auto* fx = world.CreateObject("AirWallParticleSystem");
    particles = fx->AddComponent<engine::ParticleSystem>();
    // Without this the system could already be playing at the start, and IsPlaying would prove
    // nothing about the hit.
    particles->playOnAwake = false;
    box = world.CreateObject("Car");
    box->GetTransform().SetPosition(Vector3(0, 2, 0));
    box->AddComponent<engine::BoxCollider>()->SetSize(Vector3(2, 1, 4));
    body = box->AddComponent<engine::Rigidbody>();
    // The car must keep its height to meet the wall; there is no floor here to hold it up.
    body->SetUseGravity(false);
    Steps(1);
  }
  engine::GameObject* wall = nullptr;
  engine::GameObject* box = nullptr;
  engine::Rigidbody* body = nullptr;
  Quellar::AirWallHelper* helper = nullptr;
  engine::ParticleSystem* particles = nullptr;
};

TEST_F(AirWallTest, AHitFlashesOnceUntilTheContactEnds) {
  body->SetVelocity(Vector3(20, 0, 0));
  // Stops at the first step that reports the contact, so the flash is looked at while fresh. The
  // limit of 40 keeps a missed hit from looping forever.
  for (int i = 0; i < 40 && !helper->Collided(); ++i) Steps(1);
  ASSERT_TRUE(helper->Collided());
  EXPECT_TRUE(particles->IsPlaying());
  Vector3 at = particles->GetTransform().Position();
  EXPECT_NEAR(at.x, 9.5f, 0.35f);  // on the wall's face, where the car touched it
  // Stopped by hand, so that if it plays again later a new flash must have started it.
  particles->Stop(true, true);

  // Pressed on along the wall, then a second hit while the first contact lasts: no second flash.
  for (int i = 0; i < 20; ++i) {
    // Set again on every step because the contact takes the speed into the wall away. The x part
    // keeps the car pressed on while the z part slides it along.
    body->SetVelocity(Vector3(2, 0, 3));
    Steps(1);
  }
  EXPECT_TRUE(helper->Collided());
  engine::Collision again;
  again.contacts.push_back(engine::ContactPoint{Vector3(9.5f, 2, 5), Vector3(-1, 0, 0), 0, nullptr, nullptr});
  // Called directly because the physics will not report a new enter for a pair that is still
  // touching. The contact lies on the same face but at z = 5, so a flash here would mean the flag
  // was ignored.
  helper->OnCollisionEnter(again);
  EXPECT_FALSE(particles->IsPlaying());

  // The car leaves: the wall is ready again, and the next hit flashes.
  body->SetVelocity(Vector3(-20, 0, 0));
  // Moving away ends the contact, and that has to clear the flag before the next approach can
  // count as a new hit.
  Steps(10);
  EXPECT_FALSE(helper->Collided());
  body->SetVelocity(Vector3(20, 0, 0));
  Steps(20);
  EXPECT_TRUE(helper->Collided());
  EXPECT_TRUE(particles->IsPlaying());
}

// World for the boundary tests: the services an entity needs, and a trigger volume 100 units wide
// on each axis. Objects are put inside first and then moved to z = 300, well past its edge.
class BoundaryTest : public CarFixture {
 protected:
  void SetUp() override {
    auto* services = world.CreateObject("Framework");
    services->AddComponent<framework::EventComponent>();
    services->AddComponent<framework::ResourceComponent>();
    entities = services->AddComponent<framework::EntityComponent>();
    // The test shows its entity in this group, so the group is registered first.
    entities->AddEntityGroup("Prop");
    services->AddComponent<Quellar::GameEntry>();
    world.Step(0);  // the entry looks its services up
    // If the entry handed out another component or none, the later checks would fail for a reason
    // unrelated to the boundary.
    ASSERT_EQ(Quellar::GameEntry::Entity(), entities);

    auto* boundary = world.CreateObject("Boundary");
    auto* volume = boundary->AddComponent<engine::BoxCollider>();
    volume->SetSize(Vector3(100, 100, 100));
    // A trigger lets bodies pass and reports when they leave; a solid box would push them instead.
    volume->SetIsTrigger(true);
    boundary->AddComponent<Quellar::HideByBoundary>();
  }
  /// A kinematic box inside the boundary, with a second collider on a child.
  engine::GameObject* Crate(engine::GameObject* g) {
    g->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    g->AddComponent<engine::BoxCollider>();
    // The child collider leaves together with the crate's own, so one object can cause two exit
    // reports.
    auto* lid = world.CreateObject("Lid", g);
    lid->GetTransform().SetLocalPosition(Vector3(0, 1, 0));
    lid->AddComponent<engine::BoxCollider>();
    return g;
  }
  framework::EntityComponent* entities = nullptr;
};

TEST_F(BoundaryTest, AnEntityLeavingIsHiddenOnce) {
  const std::string asset = "Assets/GameMain/Entities/Cars/Car_01_1.object";
  entities->ShowEntity(-7, "Quellar.Ground", asset, "Prop", 0,
                       std::any(std::make_shared<Quellar::GroundData>(-7, 1)));
  // The entity is not there at once after the request, so the world runs for up to 2 seconds until
  // it appears.
  ASSERT_TRUE(world.RunUntil([&] { return entities->HasEntity(-7); }, 2.0, 0.02));
  auto* ground = dynamic_cast<Quellar::Ground*>(entities->GetEntity(-7)->Logic());
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(ground->GetGroundData(), nullptr);
  engine::GameObject* g = ground->GetGameObject();
  auto* rb = g->GetComponent<engine::Rigidbody>();
  // Kinematic, so that gravity does not move it and the jump below is its one way out of the
  // volume.
  rb->SetIsKinematic(true);
  // The volume has to register the colliders as inside before it can report them as leaving.
  Steps(2);
  LogCapture log;
  g->GetTransform().SetPosition(Vector3(0, 0, 300));  // out: its chassis and its body both leave
  Steps(2);
  EXPECT_FALSE(entities->HasEntity(-7));
  EXPECT_FALSE(ground->Available());
  // The second collider's exit comes for an entity that may already be hidden. It must not be
  // mistaken for an ordinary object, which would log this warning and destroy it.
  EXPECT_FALSE(log.Contains("only entities"));
  EXPECT_FALSE(g->IsDestroyed());  // kept by its group for the next show
}

TEST_F(BoundaryTest, AnyOtherObjectLeavingIsDestroyedWithAWarning) {
  auto* crate = Crate(world.CreateObject("Crate"));
  Steps(2);
  LogCapture log;
  crate->GetTransform().SetPosition(Vector3(0, 0, 300));
  Steps(2);
  // The search covers inactive objects too, so finding nothing means the crate is gone and not
  // merely switched off as a hidden entity would be.
  EXPECT_EQ(world.FindIncludingInactive("Crate"), nullptr);
  EXPECT_TRUE(log.Contains("'Crate'"));
  EXPECT_TRUE(log.Contains("only entities"));
}

}  // namespace run_test
