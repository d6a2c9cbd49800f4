// Fuzzes what a scene or object file goes through: the content JSON reader, then the object
// loader with every engine component kind, a few frames of the world with physics, and unloading.
// Content errors are FormatExceptions (or a component's logged error); nothing else may escape.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/world.h"
#include "engine/engine_kinds.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/json_content.h"
#include "engine/scene/object_loader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  engine::RegisterEngineKinds();  // the components a scene names are made, as in the game
  // Templates named by the input resolve in the shipped content; an empty folder would do as well.
  engine::ObjectLoader::SetContentRoot(QUELLAR_FUZZ_CONTENT_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json doc;
  try {
    doc = engine::json::ParseContent(fuzz_support::Text(data, size), "Fuzz.scene");
  } catch (const engine::FormatException&) {
    return 0;
  }
  engine::World world(std::make_unique<engine::TestClock>());
  engine::PhysicsSystem::Install(world);
  try {
    if (doc.is_object() && doc.contains("objects")) {
      engine::ObjectLoader::LoadScene(world, doc, "Fuzz.scene");
    } else {
      engine::ObjectLoader::Instantiate(world, engine::ObjectTemplate(doc, "Fuzz.object"));
    }
  } catch (const engine::GameException&) {
    // content errors: the loader names the file
  } catch (const nlohmann::json::exception&) {
    // a key of the wrong kind (a name that is a number): caught by the scene service the same way
  }
  world.StepFrames(3, 1.0 / 30.0);
  world.UnloadScene("Fuzz.scene");
  world.StepFrames(1, 1.0 / 30.0);
  return 0;
}
