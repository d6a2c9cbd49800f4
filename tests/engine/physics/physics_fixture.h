/*
 * Runs physics tests in a world that moves only when stepped, with one-line builders for pieces
 * and a component that records contact hooks. A test places its objects, attaches a log to those
 * it watches, advances time with Steps, then reads the entries back. The physics settings are
 * static, so the fixture resets them before installing the system and again on teardown; without
 * that, an ignored layer pair would carry over into the next test.
 */
#pragma once
// A headless world with a physics system, and builders for the usual test pieces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace physics_test {

using engine::Vector3;

/// Records every contact hook it receives, in order.
class ContactLog : public engine::Component {
 public:
  // Holds copies, not pointers, so an entry can still be read after the other object has been
  // destroyed.
  struct Entry {
    std::string kind;
    std::string other;
    // Stays 0 for trigger entries. When it is 0, firstPoint and firstNormal are only their zero
    // defaults.
    int contacts = 0;
    Vector3 firstPoint{0.0f};
    Vector3 firstNormal{0.0f};
    int64_t frame = 0;
  };
  std::vector<Entry> entries;

  // Compares the whole string, so a misspelt kind gives 0 instead of an error and would satisfy a
  // check that expects none.
  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& e : entries)
      if (e.kind == kind) ++n;
    return n;
  }
  void OnCollisionEnter(const engine::Collision& c) override { Add("CollisionEnter", c); }
  void OnCollisionExit(const engine::Collision& c) override { Add("CollisionExit", c); }
  void OnTriggerEnter(engine::Collider& other) override { Add("TriggerEnter", other); }
  void OnTriggerExit(engine::Collider& other) override { Add("TriggerExit", other); }

 private:
  int64_t Frame() const { return GetWorld()->GetTime().frameCount; }
  void Add(const char* kind, const engine::Collision& c) {
    Entry e{kind, c.gameObject ? c.gameObject->Name() : "", c.ContactCount(), {}, {}, Frame()};
    // An end report can carry no contact points, and reading element 0 would then be out of range.
    if (c.ContactCount() > 0) {
      e.firstPoint = c.contacts[0].point;
      e.firstNormal = c.contacts[0].normal;
    }
    entries.push_back(e);
  }
  void Add(const char* kind, engine::Collider& other) {
    entries.push_back(Entry{kind, other.GetGameObject()->Name(), 0, {}, {}, Frame()});
  }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() : world(std::make_unique<engine::TestClock>()) {
    engine::Physics::ResetSettings();
    physics = engine::PhysicsSystem::Install(world);
  }
  ~PhysicsFixture() override { engine::Physics::ResetSettings(); }

  /// A static box whose top face is at y = top.
  engine::GameObject* Ground(float top = 0.0f, Vector3 size = Vector3(100, 2, 100), const std::string& name = "Ground") {
    auto* g = world.CreateObject(name);
    // The position is the box's centre, half a height below the top: top 0 and height 2 put it at
    // y = -1.
    g->GetTransform().SetPosition(Vector3(0, top - size.y / 2, 0));
    g->AddComponent<engine::BoxCollider>()->SetSize(size);
    return g;
  }
  /// A tessellated grid of size x size at y = 0.
  engine::GameObject* GridGround(float size, int cells, const std::string& name = "Grid") {
    auto* g = world.CreateObject(name);
    g->AddComponent<engine::MeshCollider>()->SetMesh(engine::CollisionMesh::Grid(size, size, cells, cells));
    return g;
  }
  engine::GameObject* Box(const std::string& name, Vector3 pos, Vector3 size = Vector3(1), float mass = 1.0f) {
    auto* g = world.CreateObject(name);
    g->GetTransform().SetPosition(pos);
    g->AddComponent<engine::BoxCollider>()->SetSize(size);
    // The Rigidbody is what lets this piece move; Ground and Trigger add none and stay static.
    auto* rb = g->AddComponent<engine::Rigidbody>();
    rb->SetMass(mass);
    return g;
  }
  engine::GameObject* Trigger(const std::string& name, Vector3 pos, Vector3 size = Vector3(2)) {
    auto* g = world.CreateObject(name);
    g->GetTransform().SetPosition(pos);
    auto* c = g->AddComponent<engine::BoxCollider>();
    c->SetSize(size);
    c->SetIsTrigger(true);
    return g;
  }
  // Meant for pieces that have a Rigidbody, such as those from Box.
  static engine::Rigidbody* Body(engine::GameObject* g) { return g->GetComponent<engine::Rigidbody>(); }
  /// Runs whole frames of one fixed step each.
  void Steps(int n) {
    // A longer frame would hold several fixed steps, and contact reports would arrive only after
    // the last of them.
    for (int i = 0; i < n; ++i) world.Step(engine::Time::kFixedDeltaTime);
  }

  engine::World world;
  engine::PhysicsSystem* physics = nullptr;
};

}  // namespace physics_test
