#pragma once
// A headless world with physics, a tiled road and the real car template with its Car logic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object_loader.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/run/car.h"
#include "game/shell/game_entry.h"
#include "game/game_kinds.h"

namespace run_test {

using engine::Vector3;

/// Keeps the warnings and errors logged while it lives.
class LogCapture {
 public:
  LogCapture() {
    m_Sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) lines.push_back(line);
    });
  }
  ~LogCapture() { engine::Log::RemoveSink(m_Sink); }
  bool Contains(const std::string& part) const {
    for (auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  int m_Sink = 0;
};

class CarFixture : public ::testing::Test {
 protected:
  CarFixture() : world(std::make_unique<engine::TestClock>()) {
    Quellar::RegisterGameKinds();
    engine::Physics::ResetSettings();
    Quellar::GameEntry::ResetForNewWorld();
    engine::ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
    physics = engine::PhysicsSystem::Install(world);
  }
  ~CarFixture() override {
    Quellar::GameEntry::ResetForNewWorld();
    engine::Physics::ResetSettings();
  }

  /// Road tiles of 500 x 500 (tessellated), three across, `along` of them from z = -250.
  void Road(int along) {
    for (int j = 0; j < along; ++j)
      for (int i = -1; i <= 1; ++i) {
        auto* g = world.CreateObject("Tile");
        g->GetTransform().SetPosition(Vector3(500.0f * static_cast<float>(i), 0, 500.0f * static_cast<float>(j)));
        g->AddComponent<engine::MeshCollider>()->SetMesh(engine::CollisionMesh::Grid(500, 500, 10, 10));
      }
  }
  /// The car template with its logic, initialised and shown as the entity manager would.
  Quellar::Car* MakeCar(Vector3 position, const std::string& asset = "Assets/GameMain/Entities/Cars/Car_01_1.object") {
    engine::ObjectTemplate tmpl(engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath(asset)));
    engine::GameObject* g = engine::ObjectLoader::Instantiate(world, tmpl);
    g->GetTransform().SetPosition(position);
    auto* car = g->AddComponent<Quellar::Car>();
    car->OnInit(std::any());
    car->OnShow(std::any(std::make_shared<Quellar::CarData>(-1, 10001, nullptr)));
    g->GetTransform().SetPosition(position);  // the data's placement is the origin
    return car;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(engine::Time::kFixedDeltaTime);
  }

  engine::World world;
  engine::PhysicsSystem* physics = nullptr;
};

}  // namespace run_test
