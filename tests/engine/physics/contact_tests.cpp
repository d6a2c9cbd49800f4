// Contact reports: begin and end of collisions and trigger overlaps, for both objects, after the
// fixed steps of a frame, filtered by the layer matrix.
#include <algorithm>

#include "physics_fixture.h"

namespace physics_test {

class ContactTest : public PhysicsFixture {
 protected:
  static ContactLog* Log(engine::GameObject* g) {
    auto* log = g->GetComponent<ContactLog>();
    return log ? log : g->AddComponent<ContactLog>();
  }
};

/// Marks every FixedUpdate in the same list as the contact hooks, to see their order.
class StepMarker : public engine::Component {
 public:
  std::vector<std::string>* order = nullptr;
  void FixedUpdate() override { order->push_back("fixed"); }
  void OnTriggerEnter(engine::Collider&) override { order->push_back("enter"); }
};

TEST_F(ContactTest, CollisionBeginAndEndReachBothObjectsWithContactPoints) {
  auto* ground = Ground();
  auto* box = Box("Box", Vector3(0, 2, 0));
  ContactLog* g = Log(ground);
  ContactLog* b = Log(box);
  Steps(80);
  ASSERT_EQ(b->Count("CollisionEnter"), 1);
  ASSERT_EQ(g->Count("CollisionEnter"), 1);
  const auto& seenByBox = b->entries[0];
  EXPECT_EQ(seenByBox.other, "Ground");
  EXPECT_GE(seenByBox.contacts, 1);
  EXPECT_NEAR(seenByBox.firstPoint.y, 0.0f, 0.05f);
  EXPECT_GT(seenByBox.firstNormal.y, 0.99f);  // pushes the box up
  EXPECT_LT(g->entries[0].firstNormal.y, -0.99f);
  EXPECT_EQ(g->entries[0].other, "Box");
  EXPECT_EQ(b->Count("CollisionExit"), 0);  // resting contact does not flicker

  Body(box)->SetVelocity(Vector3(0, 10, 0));
  Steps(10);
  EXPECT_EQ(b->Count("CollisionExit"), 1);
  EXPECT_EQ(g->Count("CollisionExit"), 1);
  EXPECT_EQ(b->entries.back().contacts, 0);
}

TEST_F(ContactTest, TriggerReportsArriveAfterTheFrameSteps) {
  std::vector<std::string> order;
  auto* trigger = Trigger("Pickup", Vector3(0, 0, 0));
  auto* box = Box("Box", Vector3(0, 0.6f, 0));
  Body(box)->SetUseGravity(false);
  trigger->AddComponent<StepMarker>()->order = &order;
  world.Step(0.04);  // a frame of two fixed steps; the overlap starts in the first
  const std::vector<std::string> expected = {"fixed", "fixed", "enter"};
  EXPECT_EQ(order, expected);
}

TEST_F(ContactTest, TriggerBeginAndEndForBothSides) {
  auto* trigger = Trigger("Pickup", Vector3(0, 1, 5));
  auto* box = Box("Box", Vector3(0, 1, 0));
  Body(box)->SetUseGravity(false);
  ContactLog* t = Log(trigger);
  ContactLog* b = Log(box);
  Body(box)->SetVelocity(Vector3(0, 0, 10));
  Steps(100);
  EXPECT_EQ(t->Count("TriggerEnter"), 1);
  EXPECT_EQ(t->Count("TriggerExit"), 1);
  EXPECT_EQ(b->Count("TriggerEnter"), 1);
  EXPECT_EQ(b->Count("TriggerExit"), 1);
  EXPECT_EQ(b->entries.front().other, "Pickup");
  EXPECT_EQ(t->entries.front().other, "Box");
  EXPECT_GT(box->GetTransform().Position().z, 9.0f);  // triggers block nothing
}

TEST_F(ContactTest, TwoTriggersTouchedInOneFrameGiveTwoEvents) {
  auto* a = Trigger("PropA", Vector3(-0.6f, 1, 3), Vector3(1, 2, 1));
  auto* c = Trigger("PropB", Vector3(0.6f, 1, 3), Vector3(1, 2, 1));
  auto* box = Box("Car", Vector3(0, 1, 0), Vector3(2, 1, 1));
  Body(box)->SetUseGravity(false);
  ContactLog* car = Log(box);
  Steps(2);
  box->GetTransform().SetPosition(Vector3(0, 1, 3));  // both at once
  Steps(1);
  ASSERT_EQ(car->Count("TriggerEnter"), 2);
  EXPECT_EQ(car->entries[0].frame, car->entries[1].frame);
  EXPECT_EQ(car->entries[0].other, "PropA");  // creation order
  EXPECT_EQ(car->entries[1].other, "PropB");
  EXPECT_EQ(Log(a)->Count("TriggerEnter"), 0);  // logs added now see nothing old
  (void)c;
}

TEST_F(ContactTest, LayerMatrixFiltersTriggersAndCollisions) {
  struct Case {
    const char* name;
    int boxLayer, otherLayer;
    bool ignore;
    bool expectContact;
  };
  const Case cases[] = {
      {"same layer", 8, 8, false, true},
      {"other layer, colliding", 8, 9, false, true},
      {"other layer, ignored", 8, 9, true, false},
      {"car layer 13 against 9, ignored 8-9 only", 13, 9, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Physics::ResetSettings();
    if (c.ignore) engine::Physics::IgnoreLayerCollision(8, 9);
    auto* floor = Ground(0.0f, Vector3(20, 2, 20), "Floor");
    floor->SetLayer(c.otherLayer);
    auto* trigger = Trigger("Zone", Vector3(0, 4, 0));
    trigger->SetLayer(c.otherLayer);
    auto* box = Box("Box", Vector3(0, 7, 0));
    box->SetLayer(c.boxLayer);
    ContactLog* log = Log(box);
    Steps(120);
    EXPECT_EQ(log->Count("TriggerEnter") == 1, c.expectContact);
    EXPECT_EQ(log->Count("CollisionEnter") == 1, c.expectContact);
    // Without the floor's collisions the box falls through.
    EXPECT_EQ(box->GetTransform().Position().y > 0.0f, c.expectContact);
    world.DestroyImmediate(box);
    world.DestroyImmediate(trigger);
    world.DestroyImmediate(floor);
  }
}

TEST_F(ContactTest, ChildColliderLayersFilterInsideOneBody) {
  // A body with a second collider on a layer that ignores the wall: only its own box stops at it.
  engine::Physics::IgnoreLayerCollision(13, 9);
  auto* wall = world.CreateObject("Wall");
  wall->SetLayer(9);
  wall->GetTransform().SetPosition(Vector3(0, 1, 5));
  wall->AddComponent<engine::BoxCollider>()->SetSize(Vector3(20, 4, 1));
  auto* car = Box("Car", Vector3(0, 1, 0));  // layer 0 box collides with 9
  Body(car)->SetUseGravity(false);
  auto* nose = world.CreateObject("Nose", car);
  nose->SetLayer(13);
  nose->GetTransform().SetLocalPosition(Vector3(0, 0, 2));
  nose->AddComponent<engine::BoxCollider>();
  Body(car)->SetVelocity(Vector3(0, 0, 4));
  Steps(120);
  // The nose (ignored) passed into the wall; the body stopped when its own box met it.
  float z = car->GetTransform().Position().z;
  EXPECT_GT(z, 2.5f);
  EXPECT_LT(z, 4.0f);
}

class Destroyer : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override { GetWorld()->Destroy(other.GetGameObject()); }
};

TEST_F(ContactTest, DestroyingFromAHookIsDeferredAndSafe) {
  auto* zone = Trigger("Zone", Vector3(0, 1, 0), Vector3(4, 2, 4));
  zone->AddComponent<Destroyer>();
  ContactLog* zoneLog = Log(zone);
  std::vector<engine::GameObject*> boxes;
  for (int i = 0; i < 3; ++i) {
    auto* b = Box("Box" + std::to_string(i), Vector3(-1.0f + static_cast<float>(i), 1, 0), Vector3(0.5f));
    Body(b)->SetUseGravity(false);
    Log(b);
    boxes.push_back(b);
  }
  Steps(1);
  EXPECT_EQ(zoneLog->Count("TriggerEnter"), 3);
  Steps(5);
  EXPECT_EQ(world.Find("Box0"), nullptr);
  EXPECT_EQ(world.Find("Box2"), nullptr);
  EXPECT_EQ(zoneLog->Count("TriggerExit"), 0);  // destroyed partners leave no end report
  EXPECT_EQ(physics->BodyCount(), 0);
}

TEST_F(ContactTest, DisablingAColliderEndsItsContacts) {
  auto* zone = Trigger("Zone", Vector3(0, 1, 0));
  auto* box = Box("Box", Vector3(0, 1, 0));
  Body(box)->SetUseGravity(false);
  ContactLog* log = Log(box);
  Steps(2);
  ASSERT_EQ(log->Count("TriggerEnter"), 1);
  zone->GetComponent<engine::BoxCollider>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(log->Count("TriggerExit"), 1);
  zone->GetComponent<engine::BoxCollider>()->SetEnabled(true);
  Steps(2);
  EXPECT_EQ(log->Count("TriggerEnter"), 2);
  zone->SetActive(false);
  Steps(1);
  EXPECT_EQ(log->Count("TriggerExit"), 2);
}

TEST_F(ContactTest, StaticAndKinematicPiecesDoNotReportAmongThemselves) {
  Ground();
  auto* still = world.CreateObject("StillBox");  // static, overlapping the ground
  still->AddComponent<engine::BoxCollider>();
  auto* zone = Trigger("Zone", Vector3(0, 0, 0));  // static trigger in the ground
  auto* kin = Box("Kinematic", Vector3(0, 0, 0));
  Body(kin)->SetIsKinematic(true);
  ContactLog* a = Log(still);
  ContactLog* k = Log(kin);
  Steps(10);
  EXPECT_TRUE(a->entries.empty());
  // A kinematic body meets triggers, not static colliders.
  EXPECT_EQ(k->Count("TriggerEnter"), 1);
  EXPECT_EQ(k->Count("CollisionEnter"), 0);
  (void)zone;
}

}  // namespace physics_test
