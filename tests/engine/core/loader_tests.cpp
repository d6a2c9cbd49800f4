#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

using namespace engine;

namespace {
struct Spinner : Component {
  float speed = 0;
  bool awokeWithChild = false;
  void Deserialize(const nlohmann::json& j) override { speed = json::Float(j, "speed", 1.0f); }
  void Awake() override { awokeWithChild = GetGameObject()->FindChild("Wheel") != nullptr; }
};
QUELLAR_REGISTER_COMPONENT(Spinner, "TestSpinner");
}  // namespace

TEST(ObjectLoader, BuildsTreeWithComponentsPlacementAndActivity) {
  World world{std::make_unique<TestClock>()};
  auto doc = nlohmann::json::parse(R"({
    "name": "Main",
    "objects": [
      { "name": "Car", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [ { "type": "TestSpinner", "speed": 4.5 }, { "type": "NoSuchThing" } ],
        "children": [ { "name": "Wheel", "active": false } ] }
    ] })");
  auto roots = ObjectLoader::LoadScene(world, doc, "Main");
  ASSERT_EQ(roots.size(), 1u);
  GameObject* car = roots[0];
  EXPECT_EQ(car->Tag(), "Player");
  EXPECT_EQ(car->Layer(), 8);
  EXPECT_EQ(car->SceneName(), "Main");
  EXPECT_NEAR(car->GetTransform().EulerAngles().y, 90, 1e-3);
  auto* s = car->GetComponent<Spinner>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->speed, 4.5f);
  EXPECT_TRUE(s->awokeWithChild);
  EXPECT_FALSE(car->FindChild("Wheel")->ActiveSelf());
  world.UnloadScene("Main");
  EXPECT_TRUE(world.RootObjects().empty());
}

TEST(ObjectLoader, TemplatesInstantiateRepeatedlyAndBadFilesNameTheLine) {
  World world{std::make_unique<TestClock>()};
  ObjectTemplate t(nlohmann::json::parse(R"({"object": {"name": "Coin", "components": [{"type": "TestSpinner"}]}})"));
  GameObject* a = ObjectLoader::Instantiate(world, t);
  GameObject* b = ObjectLoader::Instantiate(world, t, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_FLOAT_EQ(b->GetComponent<Spinner>()->speed, 1.0f);

  std::string path = ::testing::TempDir() + "/bad.object";
  std::ofstream(path) << "{\n  \"name\": \"x\",\n  oops\n}\n";
  try {
    ObjectLoader::ReadJsonFile(path);
    FAIL() << "expected a format error";
  } catch (const FormatException& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}
