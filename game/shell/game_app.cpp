/*
 * Carries a game from its options to its exit code. Boot fills in missing options, picks the
 * native service and the clock, builds a fresh world with its systems and loads the start scene;
 * Run then repeats Frame until the frame count is reached or the world asks to quit. Boot has to
 * come first, since Frame does nothing without a world. The service lookups are process-wide and
 * are cleared whenever a world is replaced or destroyed, so two apps can not be alive side by
 * side.
 */
#include "game/shell/game_app.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/audio/sdl_audio_backend.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system.h"
#include "engine/render/culling_system.h"
#include "engine/platform/window_backend.h"
#include "engine/ui/ui_module.h"
#include "engine/scene/object_loader.h"
#include "framework/base/service_registry.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#ifdef __ANDROID__
#include <SDL_system.h>
#endif
#include "game/native/desktop_native_service.h"
#ifdef QUELLAR_HAS_JNI
#include "game/native/jni_bridge.h"
#endif
#include "game/game_kinds.h"
#include "game/native/sdk_component.h"
#include "game/replay/run_recorder.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Log;

GameApp::GameApp(GameOptions options) : m_Options(std::move(options)) {}

// The recorder was built on a reference to the world, so it goes first. The global lookups are
// cleared last, once the world's own teardown has finished with them.
GameApp::~GameApp() {
  m_Recorder.reset();
  m_World.reset();
  GameEntry::ResetForNewWorld();
  framework::ServiceRegistry::Instance().Clear();
}

std::string GameApp::DefaultSaveDir() {
#ifdef __ANDROID__
  // The app's internal storage: private to the app, kept until it is uninstalled.
  if (const char* internal = SDL_AndroidGetInternalStoragePath()) return std::string(internal) + "/quellar";
#endif
  // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the folder is
  // /data/quellar; with neither variable it is relative to the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quellar";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quellar";
  return "./quellar-save";
}

std::string GameApp::DefaultContentDir() {
#ifdef QUELLAR_CONTENT_DIR
  // A path fixed at build time wins over the relative folder "content".
  return QUELLAR_CONTENT_DIR;
#else
  return "content";
#endif
}

namespace {
// The game's own font; without it a font of the system, so that a loading error can still be read.
std::string WindowFont(const std::string& contentDir) {
  const std::string own = contentDir + "/Assets/GameMain/Localization/English/Fonts/MainFont.ttf";
  std::error_code ec;
  // The error_code overload keeps a failed check from throwing; the font then counts as missing.
  if (std::filesystem::exists(own, ec)) return own;
  for (const char* system : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"})
    if (std::filesystem::exists(system, ec)) {
      Log::Warning("The game's font '{0}' is missing; the window uses '{1}'.", own, system);
      return system;
    }
  // With no fallback found either, the missing path is returned and the window code has to deal
  // with it.
  return own;
}
}  // namespace

bool GameApp::Boot() {
  // Set before anything else, so that errors from the later steps reach the file too.
  if (!m_Options.logFile.empty()) Log::SetFile(m_Options.logFile);
  if (m_Options.saveDir.empty()) m_Options.saveDir = DefaultSaveDir();
  if (m_Options.contentDir.empty()) m_Options.contentDir = DefaultContentDir();
  std::error_code ec;
  // A folder that already exists is not an error.
  std::filesystem::create_directories(m_Options.saveDir, ec);
  if (ec) {
    Log::Error("Can not create the save folder '{0}': {1}", m_Options.saveDir, ec.message());
    return false;
  }
  // Kinds, content root and save folder must be in place before the scene is loaded, because
  // loading looks up kinds by name and reads from that root.
  RegisterGameKinds();
  engine::ObjectLoader::SetContentRoot(m_Options.contentDir);
  framework::SettingComponent::SetSaveDirectory(m_Options.saveDir);
  // A service given in the options comes first, then the phone's Java bridge, then the desktop
  // service.
  std::shared_ptr<NativeBridge> native = m_Options.native;
#ifdef QUELLAR_HAS_JNI
  // Inside the phone app Java loaded the game's library and handed over its VM.
  if (!native && JniBridge::ProcessVM()) native = std::make_shared<JniBridge>(JniBridge::ProcessVM());
#endif
  if (!native) {
    auto opts = DesktopNativeService::OptionsForSaveFolder(m_Options.saveDir);
    if (m_Options.headless) opts.headless = true;
    native = std::make_shared<DesktopNativeService>(opts);
  }
  SDKComponent::SetDefaultBridge(native);

  uint64_t seed = m_Options.seed;
  // Since 0 means "from the clock", it can not be asked for as a seed. The recorder below receives
  // the resolved value, not the 0.
  if (seed == 0) seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::unique_ptr<engine::Clock> clock;
  // Headless runs and screenshots step fixed frames: frame N is the same picture on any machine.
  if (FixedFrames()) clock = std::make_unique<engine::TestClock>();
  else clock = std::make_unique<engine::SteadyClock>();

  // Same order as in the destructor, so a second Boot drops the former world's recorder and
  // lookups before building anew.
  m_Recorder.reset();
  GameEntry::ResetForNewWorld();
  framework::ServiceRegistry::Instance().Clear();
  m_World = std::make_unique<engine::World>(std::move(clock), seed);
  if (m_Options.recordRuns) {
    RunRecorder::Options ro;
    ro.saveDir = m_Options.saveDir;
    ro.contentDir = m_Options.contentDir;
    ro.seed = seed;
    m_Recorder = std::make_unique<RunRecorder>(*m_World, ro);
  }

  // Engine systems; the world runs them in their phases' order (docs/frame.md), whatever the order here.
  engine::InstallUIModule(*m_World);
  engine::PhysicsSystem::Install(*m_World);
  // Headless, nothing is drawn: culling only serves the objects that listen for being seen.
  engine::CullingSystem::Install(*m_World)->SetListenersOnly(m_Options.headless);
  if (!m_Options.headless) {
    engine::WindowOptions wo;
    wo.width = m_Options.windowWidth;
    wo.height = m_Options.windowHeight;
    // On fixed frames the step length does not depend on the display, so there is no need to wait
    // for it.
    wo.vsync = !FixedFrames();
    wo.gles = m_Options.gles;
    wo.defaultFont = WindowFont(m_Options.contentDir);
    m_Window = engine::WindowBackend::Create(*m_World, wo);
    if (!m_Window) {
      Log::Error("Can not open the game window (no display?). Run with --headless to play without one.");
      return false;
    }
    if (!m_Options.screenshot.empty()) m_Window->RequestScreenshot(m_Options.screenshot, m_Options.frames);
    // A missing sound device only costs the sound, whereas a missing window ends the boot.
    if (auto audio = engine::SdlAudioBackend::Open()) m_World->AddSystem(std::move(audio));
    else Log::Warning("No sound device: the game runs silent.");
  }

  // Reading and loading report failure by exception; it is turned into a logged false here.
  try {
    auto scene = engine::ObjectLoader::ReadJsonFile(engine::ObjectLoader::ResolvePath(m_Options.startScene));
    engine::ObjectLoader::LoadScene(*m_World, scene, "Launcher");
  } catch (const std::exception& e) {
    Log::Error("Can not load the start scene '{0}': {1}", m_Options.startScene, e.what());
    return false;
  }
  return true;
}

bool GameApp::Frame() {
  if (!m_World || m_World->QuitRequested()) return false;
  // The hook runs before the step length is read, so a SetFrameSeconds call made inside it already
  // applies to this frame.
  if (m_BeforeFrame) m_BeforeFrame(*this);
  if (FixedFrames()) m_World->Step(m_Options.frameSeconds);
  else m_World->Frame();
  ++m_FramesRun;
  // The frame that asks to quit still runs to its end and is counted; the check at the top then
  // refuses any further one.
  return !m_World->QuitRequested();
}

int GameApp::Run() {
  // The count covers the app's whole life, including frames run by calling Frame directly: with
  // frames at 10 and 4 already run, 6 remain. At 0 nothing runs.
  while (m_Options.frames < 0 || m_FramesRun < m_Options.frames) {
    if (!Frame()) break;
  }
  // Quitting before the requested frame can leave the picture unwritten; the exit code 1 tells a
  // calling script.
  if (m_Window && !m_Options.screenshot.empty() && !m_Window->ScreenshotWritten()) {
    Log::Error("The screenshot '{0}' was not written.", m_Options.screenshot);
    return 1;
  }
  return 0;
}

std::string GameApp::Summary() const {
  std::ostringstream os;
  os << "Quellar: " << m_FramesRun << " frames, " << (m_World ? m_World->GetTime().time : 0.0) << " s of game time";
  // The procedure is left out of the line until it has both an owner and a current state, so this
  // also works before Boot.
  auto* procedure = GameEntry::Procedure();
  if (procedure && procedure->Owner() && procedure->CurrentProcedure())
    os << ", in " << procedure->Owner()->StateName(procedure->CurrentProcedure());
  return os.str();
}

}  // namespace Quellar
