#pragma once
// The composition root: builds the world with its back-ends, loads the start scene with the root
// object and its services, and runs frames. Used by main() and by the scenario harness.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"

namespace engine {
class WindowBackend;
}

namespace Quellar {

class NativeBridge;
class RunRecorder;

struct GameOptions {
  bool headless = true;
  bool autoplay = false;
  int frames = -1;  ///< frames to run; -1 runs until the window closes
  std::string saveDir;
  std::string contentDir;
  std::string logFile;
  std::string screenshot;  ///< PNG of the last frame
  bool gles = false;       ///< ask for an OpenGL ES 3.0 context (as on a phone) instead of desktop GL
  int windowWidth = 720;
  int windowHeight = 1280;
  uint64_t seed = 0;  ///< 0: seed from the clock
  double frameSeconds = 1.0 / 60.0;  ///< frame length headless and for screenshots
  /// A window stepped in frames of frameSeconds like a screenshot (tools that take many pictures,
  /// a replay, which gives each frame its recorded length).
  bool fixedFrames = false;
  /// Record every run as a replay in the save folder (and show the best run's ghost).
  bool recordRuns = true;
  std::string startScene = "Assets/GameMain/Scenes/Launcher.scene";
  /// The native service; null picks the desktop service.
  std::shared_ptr<NativeBridge> native;
};

class GameApp {
 public:
  explicit GameApp(GameOptions options);
  ~GameApp();

  /// Builds the world and loads the start scene. False (logged) when the game can not start.
  bool Boot();
  /// Runs one frame. False once the game wants to quit.
  bool Frame();
  /// Runs `options.frames` frames, or until quit.
  int Run();

  engine::World& World() { return *m_World; }
  const GameOptions& Options() const { return m_Options; }
  /// Frames of frameSeconds on the test clock instead of the wall clock (headless, or a screenshot).
  bool FixedFrames() const { return m_Options.headless || !m_Options.screenshot.empty() || m_Options.fixedFrames; }
  /// Length of the next frames on the stepped clock.
  void SetFrameSeconds(double seconds) { m_Options.frameSeconds = seconds; }
  /// The recorder of runs (null when recordRuns is off or before Boot).
  RunRecorder* Recorder() const { return m_Recorder.get(); }
  /// The default save folder of the user: $XDG_DATA_HOME/quellar or ~/.local/share/quellar.
  static std::string DefaultSaveDir();
  static std::string DefaultContentDir();
  /// One line describing where the game is (frames run, current procedure).
  std::string Summary() const;

  /// Hooks the autoplay bot or a test runs before each frame.
  void SetBeforeFrame(std::function<void(GameApp&)> hook) { m_BeforeFrame = std::move(hook); }

 private:
  GameOptions m_Options;
  std::unique_ptr<engine::World> m_World;
  std::unique_ptr<RunRecorder> m_Recorder;  // before the world goes
  engine::WindowBackend* m_Window = nullptr;  // owned by the world
  std::function<void(GameApp&)> m_BeforeFrame;
  int64_t m_FramesRun = 0;
};

}  // namespace Quellar
