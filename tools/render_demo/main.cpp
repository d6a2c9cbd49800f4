// Opens a window, loads a scene (the render demo by default) and draws it; optionally writes the
// last frame as a PNG and prints frame times. A developer tool until the game binary draws scenes.
//   render_demo [--scene PATH] [--content DIR] [--frames N] [--screenshot FILE] [--window WxH]
//               [--fixed-step] [--no-vsync] [--hidden] [--console] [--blur]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/debug/debug_console.h"
#include "game/effects/glimo_radial_blur.h"
#include "engine/platform/window_backend.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_module.h"
#include "game/game_kinds.h"

int main(int argc, char** argv) {
  std::string scene = "Assets/GameMain/Scenes/Demo.scene";
  std::string content = QUELLAR_CONTENT_DIR;
  std::string screenshot;
  int frames = -1;
  bool fixedStep = false;
  bool blur = false;
  engine::WindowOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not read the value
    // as an option. A missing value ends the program with status 2.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "render_demo: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--scene") scene = next();
    else if (a == "--content") content = next();
    else if (a == "--frames") frames = std::atoi(next().c_str());
    else if (a == "--screenshot") screenshot = next();
    else if (a == "--fixed-step") fixedStep = true;
    else if (a == "--no-vsync") options.vsync = false;
    else if (a == "--hidden") options.hidden = true;
    else if (a == "--console") engine::DebugConsole::SetOpen(true);
    else if (a == "--blur") blur = true;
    else if (a == "--window") {
      // sscanf must fill both numbers: 1280x720 passes, 1280 alone fills one and is refused, as is
      // a side below 64.
      if (std::sscanf(next().c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width < 64 ||
          options.height < 64) {
        std::fprintf(stderr, "render_demo: bad --window, expected WxH\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "render_demo: unknown option '%s'\n", a.c_str());
      return 2;
    }
  }
  // Negative frames means no limit, but a picture needs a known last frame, so 60 is used unless
  // --frames gave a count.
  if (!screenshot.empty() && frames < 0) frames = 60;

  Quellar::RegisterGameKinds();
  engine::ObjectLoader::SetContentRoot(content);
  std::unique_ptr<engine::Clock> clock;
  // The test clock goes with world.Step in the loop below, the steady clock with world.Frame;
  // change both choices together.
  if (fixedStep) clock = std::make_unique<engine::TestClock>();
  else clock = std::make_unique<engine::SteadyClock>();
  engine::World world(std::move(clock), 1);
  engine::InstallUIModule(world);
  engine::WindowBackend* window = engine::WindowBackend::Create(world, options);
  if (!window) return 1;
  // An exception from reading or building the scene is logged and becomes exit status 1.
  try {
    engine::ObjectLoader::LoadScene(world, engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath(scene)),
                                    "Demo");
  } catch (const std::exception& e) {
    engine::Log::Error("Can not load '{0}': {1}", scene, e.what());
    return 1;
  }
  // Done after the load, since the component is looked up in the loaded world; without one the
  // demo runs on unblurred.
  if (blur)
    if (auto* b = world.FindObjectOfType<Quellar::GlimoRadialBlur>(true)) b->SetEnabled(true);
  if (!screenshot.empty()) window->RequestScreenshot(screenshot, frames);
  // A quit request ends the loop early even when a frame count was given.
  for (int f = 0; (frames < 0 || f < frames) && !world.QuitRequested(); ++f) {
    if (fixedStep) world.Step(1.0 / 60.0);
    else world.Frame();
  }
  // A requested picture that was not written makes the run fail, so a script can check the status.
  return screenshot.empty() || window->ScreenshotWritten() ? 0 : 1;
}
