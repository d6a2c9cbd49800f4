/*
 * Sets up a physics world for the vehicle tests and gives them ground, cars and time steps. The
 * constructor registers the component kinds and the content root that loading a car relies on,
 * then installs physics into the world. A test usually lays tiles, places a car above them and
 * steps until it has settled.
 */
#pragma once
// A headless world with physics, a tiled ground and the real car templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object_loader.h"
#include "engine/vehicle/engine_audio.h"
#include "engine/vehicle/ground_material_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "engine/engine_kinds.h"

namespace vehicle_test {

using engine::Vector3;

// The shape is padded to two digits and the paint is not: shape 3 with paint 2 gives
// "Car_03_2.object".
inline std::string CarAsset(int shape, int paint) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Assets/GameMain/Entities/Cars/Car_%02d_%d.object", shape, paint);
  return buf;
}

class VehicleFixture : public ::testing::Test {
 protected:
  VehicleFixture() : world(std::make_unique<engine::TestClock>()) {
    engine::RegisterEngineKinds();
    // These settings are global, so they are reset both before and after each test; otherwise a
    // layer pair ignored in one test would stay ignored in the next.
    engine::Physics::ResetSettings();
    engine::ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
    physics = engine::PhysicsSystem::Install(world);
  }
  ~VehicleFixture() override { engine::Physics::ResetSettings(); }

  /// Ground tiles of 500 x 500 (tessellated): `across` side by side centred on x = 0, `along` of them
  /// centred on z = 0, 500, 1000, ...; the surface is at y = 0. Tiles that start at or beyond
  /// z = sandFrom are "Sand".
  void Tiles(int across, int along, const std::string& material = "Road", float sandFrom = 1e9f) {
    for (int j = 0; j < along; ++j)
      for (int i = 0; i < across; ++i) {
        auto* g = world.CreateObject("Tile");
        float z = 500.0f * static_cast<float>(j);
        // Integer division puts the middle tile on x = 0: three across gives -500, 0 and 500.
        g->GetTransform().SetPosition(Vector3(500.0f * static_cast<float>(i - across / 2), 0, z));
        auto* c = g->AddComponent<engine::MeshCollider>();
        c->SetMesh(engine::CollisionMesh::Grid(500, 500, 10, 10));
        engine::PhysicsMaterial m;
        // A tile reaches 250 to either side of its centre. With sandFrom = 250 the tile at z = 0
        // starts at -250 and stays road, and the one at 500 starts at 250 and is sand.
        m.name = z - 250.0f >= sandFrom ? "Sand" : material;
        c->SetMaterial(m);
      }
  }
  engine::GameObject* Car(Vector3 position, int shape = 1, int paint = 1) {
    nlohmann::json doc = engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath(CarAsset(shape, paint)));
    engine::ObjectTemplate tmpl(doc);
    auto* g = engine::ObjectLoader::Instantiate(world, tmpl);
    // Moved after loading but before any step, so physics first simulates the car at its requested
    // place.
    g->GetTransform().SetPosition(position);
    return g;
  }
  void Steps(int n) {
    // Uses the fixed physics step, so results do not depend on how fast the test runs.
    for (int i = 0; i < n; ++i) world.Step(engine::Time::kFixedDeltaTime);
  }
  static engine::Rigidbody* Body(engine::GameObject* g) { return g->GetComponent<engine::Rigidbody>(); }
  static engine::VehicleController* Vehicle(engine::GameObject* g) { return g->GetComponent<engine::VehicleController>(); }

  engine::World world;
  engine::PhysicsSystem* physics = nullptr;
};

}  // namespace vehicle_test
