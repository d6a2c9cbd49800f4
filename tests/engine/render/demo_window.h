#pragma once
// The window tests' common start: a real window (under xvfb-run), empty or showing the demo scene
// of the shipped content. Null when no window can be made.
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/platform/window_backend.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_module.h"
#include "game/game_kinds.h"

namespace render_test {

/// A real window (under xvfb-run) with the UI module and the game's kinds, nothing loaded yet.
/// `gles`: an OpenGL ES 3.0 context instead of desktop GL (QUELLAR_GLES=1 asks for one as well).
inline engine::WindowBackend* OpenWindow(engine::World& world, bool gles = false) {
  engine::InstallUIModule(world);
  engine::WindowOptions options;
  options.vsync = false;
  options.gles = gles;
  engine::WindowBackend* window = engine::WindowBackend::Create(world, options);
  if (!window) return nullptr;
  Quellar::RegisterGameKinds();
  return window;
}

/// The window showing the demo scene of the shipped content.
inline engine::WindowBackend* OpenDemoWindow(engine::World& world, bool gles = false) {
  engine::WindowBackend* window = OpenWindow(world, gles);
  if (!window) return nullptr;
  engine::ObjectLoader::LoadScene(
      world, engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath("Assets/GameMain/Scenes/Demo.scene")),
      "Demo");
  return window;
}

}  // namespace render_test
