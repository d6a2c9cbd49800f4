/*
 * Runs a game inside the test process and steps it frame by frame on request. The constructor pins
 * the date clock, prepares the save folder and starts collecting log lines; Boot must then create
 * the GameApp before frames are run or widgets and settings read. Taps and drags are injected into
 * the engine's input, followed by frames in which the game can react. Clock, save folder and log
 * outlast a Relaunch, while the app and its native service are made anew.
 */
#include "tests/scenario/harness.h"

#include <filesystem>
#include <random>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/rect_transform.h"
#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"

namespace Quellar::testing {

namespace fs = std::filesystem;

ContentCopy::ContentCopy() {
  static int s_Copies = 0;
  // Process id and counter keep the copies of parallel processes and of one process apart. A
  // folder left under the same name is removed first; a failure there is ignored, but a failing
  // copy throws.
  m_Dir = fs::temp_directory_path() /
          ("quellar-content-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Copies));
  std::error_code ec;
  fs::remove_all(m_Dir, ec);
  fs::copy(GameApp::DefaultContentDir(), m_Dir, fs::copy_options::recursive);
}

ContentCopy::~ContentCopy() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(m_Dir, ec);
}

Scenario::Scenario(ScenarioOptions options) : m_Options(std::move(options)) {
  m_Clock = std::make_shared<engine::PinnedDateClock>(m_Options.localTime);
  engine::DateClock::SetCurrent(m_Clock);
  m_SaveDir = m_Options.saveDir;
  if (m_SaveDir.empty()) {
    std::random_device rd;
    m_SaveDir = (fs::temp_directory_path() / ("quellar-scenario-" + std::to_string(rd()))).string();
    m_OwnsSaveDir = true;
  }
  fs::create_directories(m_SaveDir);
  if (m_Options.prepareSaveDir) m_Options.prepareSaveDir(m_SaveDir);
  // The sink captures this, so the destructor has to remove it before the scenario's members go.
  m_Sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
    m_Log.push_back(line);
    if (level == engine::LogLevel::Error) m_ErrorLines.push_back(line);
  });
}

Scenario::~Scenario() {
  // The game is closed first, so its last log lines still reach the sink and the save folder is
  // not deleted under a running game.
  Shutdown();
  engine::Log::RemoveSink(m_Sink);
  if (m_OwnsSaveDir) {
    std::error_code ec;
    fs::remove_all(m_SaveDir, ec);
  }
}

bool Scenario::Boot() {
  Shutdown();
  engine::Input::Reset();
  // Made even when the desktop service is used, so that Native() has an object to return; it is
  // connected only without desktopNative. Each boot replaces it, so a reference taken before a
  // relaunch must not be used afterwards.
  m_Native = std::make_shared<ScriptedNativeService>();
  GameOptions o;
  o.headless = true;
  o.saveDir = m_SaveDir;
  o.seed = m_Options.seed;
  if (!m_Options.desktopNative) o.native = m_Native;
  m_Desktop.reset();
  if (m_Options.desktopNative && m_Options.desktopOverlay) {
    auto desktop = DesktopNativeService::OptionsForSaveFolder(m_SaveDir);
    desktop.headless = false;
    m_Desktop = std::make_shared<DesktopNativeService>(desktop);
    o.native = m_Desktop;
  }
  if (!m_Options.contentDir.empty()) o.contentDir = m_Options.contentDir;
  m_App = std::make_unique<GameApp>(o);
  return m_App->Boot();
}

bool Scenario::Relaunch() {
  Shutdown();
  return Boot();
}

void Scenario::Shutdown() {
  if (m_App) m_App.reset();
}

void Scenario::Advance(double seconds) {
  // Adding 0.5 rounds to the nearest frame: 0.25 s gives 15 frames, and a product just below a
  // whole number does not lose one.
  int frames = static_cast<int>(seconds * 60.0 + 0.5);
  Frames(frames);
}

void Scenario::Frames(int count) {
  for (int i = 0; i < count; ++i) m_App->Frame();
}

bool Scenario::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
  int frames = static_cast<int>(maxSeconds * 60.0);
  // The condition is tested before each frame and once more after the last: one that already holds
  // runs no frame, and 5 s allows up to 300.
  for (int i = 0; i < frames; ++i) {
    if (condition()) return true;
    m_App->Frame();
  }
  return condition();
}

std::string Scenario::CurrentProcedureName() const {
  auto* p = GameEntry::Procedure();
  if (!p || !p->Owner() || !p->CurrentProcedure()) return "(none)";
  return p->Owner()->StateName(p->CurrentProcedure());
}

void Scenario::TapScreen(engine::Vector2 p) {
  engine::Input::InjectTap(p);
  Frames(3);
}

engine::GameObject* Scenario::Find(const std::string& name) const { return m_App->World().Find(name); }

bool Scenario::TapWidget(const std::string& objectName) {
  engine::GameObject* g = Find(objectName);
  if (!g) return false;
  auto* rt = g->GetComponent<engine::RectTransform>();
  if (!rt) return false;
  engine::Vector2 centre = rt->ScreenRect().Center();
  TapScreen(centre);
  return true;
}

void Scenario::Drag(engine::Vector2 from, engine::Vector2 to, int frames) {
  engine::Input::InjectDrag(from, to, frames);
  Frames(frames + 3);
}

int Scenario::SettingInt(const std::string& key, int fallback) const {
  return GameEntry::Setting()->GetInt(key, fallback);
}
bool Scenario::SettingBool(const std::string& key, bool fallback) const {
  return GameEntry::Setting()->GetBool(key, fallback);
}
float Scenario::SettingFloat(const std::string& key, float fallback) const {
  return GameEntry::Setting()->GetFloat(key, fallback);
}
std::string Scenario::SettingString(const std::string& key, const std::string& fallback) const {
  return GameEntry::Setting()->GetString(key, fallback);
}
bool Scenario::HasSetting(const std::string& key) const { return GameEntry::Setting()->HasSetting(key); }
bool Scenario::DataNodeBool(const std::string& key) const { return GameEntry::DataNode()->GetBool(key); }
int Scenario::DataNodeInt(const std::string& key) const { return GameEntry::DataNode()->GetInt(key); }

int Scenario::LogIndexOf(const std::string& text, int from) const {
  // A negative start counts as 0, and a start past the end finds nothing.
  for (int i = std::max(0, from); i < static_cast<int>(m_Log.size()); ++i)
    if (m_Log[static_cast<size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

int Scenario::LogCount(const std::string& text) const {
  int n = 0;
  for (const auto& l : m_Log)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> Scenario::Errors() const { return m_ErrorLines; }

}  // namespace Quellar::testing
