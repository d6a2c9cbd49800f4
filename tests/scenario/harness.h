#pragma once
// Boots the real game headless with a fresh save folder, the scripted native service and the test
// clock, and lets a test advance time, tap and drag, and read back settings, data nodes, widgets
// and the log.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/date_clock.h"
#include "engine/core/math.h"
#include "game/native/desktop_native_service.h"
#include "game/native/scripted_native_service.h"
#include "game/shell/game_app.h"
#include "tests/support/date_clock_pin.h"

namespace engine {
class GameObject;
}

namespace Quellar::testing {

struct ScenarioOptions {
  /// Empty: a new temporary folder, removed at the end.
  std::string saveDir;
  uint64_t seed = 12345;
  /// Written into the save folder before boot (e.g. a prepared settings file).
  std::function<void(const std::string& saveDir)> prepareSaveDir;
  std::string contentDir;  ///< empty: the game's content
  /// Use the desktop native service (analytics.jsonl in the save folder) instead of the scripted one.
  bool desktopNative = false;
  /// The local date-time the game's date clock is pinned to (it moves only through Clock()).
  engine::LocalDateTime localTime = quellar_test::kDaytime;
  /// With desktopNative: the service acts as in a window, building its logo and video overlay in the
  /// world (nothing is drawn headless). Reach it through Desktop().
  bool desktopOverlay = false;
};

/// A copy of the shipped content in a folder of its own (per process and per copy), for a test that
/// damages or removes part of it; removed again at the end.
class ContentCopy {
 public:
  ContentCopy();
  ~ContentCopy();
  ContentCopy(const ContentCopy&) = delete;
  ContentCopy& operator=(const ContentCopy&) = delete;
  const std::filesystem::path& Path() const { return m_Dir; }
  std::string Dir() const { return m_Dir.string(); }

 private:
  std::filesystem::path m_Dir;
};

class Scenario {
 public:
  explicit Scenario(ScenarioOptions options = {});
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  /// Boots the game. False when the start scene did not load.
  bool Boot();
  /// Stops the running game (as closing the app does) and boots it again on the same save folder.
  bool Relaunch();
  void Shutdown();

  GameApp& App() { return *m_App; }
  engine::World& World() { return m_App->World(); }
  ScriptedNativeService& Native() { return *m_Native; }
  /// The desktop service of a desktopOverlay scenario (null otherwise).
  DesktopNativeService* Desktop() { return m_Desktop.get(); }
  const std::string& SaveDir() const { return m_SaveDir; }
  /// The game's date clock, pinned for this scenario; it survives Relaunch().
  engine::PinnedDateClock& Clock() { return *m_Clock; }

  /// Runs frames of 1/60 s until `seconds` of clock time have passed.
  void Advance(double seconds);
  void Frames(int count);
  /// Runs frames until `condition` holds; false when `maxSeconds` passed first.
  bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 30.0);
  /// Whether the current procedure is T.
  template <typename T>
  bool InProcedure() const;
  std::string CurrentProcedureName() const;

  // Input.
  void TapScreen(engine::Vector2 screenPoint);
  /// Taps the centre of the named widget (first active object with that name). False when absent.
  bool TapWidget(const std::string& objectName);
  void Drag(engine::Vector2 from, engine::Vector2 to, int frames = 10);

  // State.
  engine::GameObject* Find(const std::string& name) const;
  int SettingInt(const std::string& key, int fallback = 0) const;
  bool SettingBool(const std::string& key, bool fallback = false) const;
  float SettingFloat(const std::string& key, float fallback = 0.0f) const;
  std::string SettingString(const std::string& key, const std::string& fallback = {}) const;
  bool HasSetting(const std::string& key) const;
  bool DataNodeBool(const std::string& key) const;
  int DataNodeInt(const std::string& key) const;

  // Log.
  const std::vector<std::string>& Log() const { return m_Log; }
  /// Index of the first line containing `text` at or after `from`; -1 when none.
  int LogIndexOf(const std::string& text, int from = 0) const;
  bool LogContains(const std::string& text) const { return LogIndexOf(text) >= 0; }
  int LogCount(const std::string& text) const;
  std::vector<std::string> Errors() const;

 private:
  ScenarioOptions m_Options;
  std::string m_SaveDir;
  bool m_OwnsSaveDir = false;
  std::shared_ptr<engine::PinnedDateClock> m_Clock;
  std::shared_ptr<ScriptedNativeService> m_Native;
  std::shared_ptr<DesktopNativeService> m_Desktop;
  std::unique_ptr<GameApp> m_App;
  std::vector<std::string> m_Log;
  std::vector<std::string> m_ErrorLines;
  int m_Sink = 0;
};

}  // namespace Quellar::testing

#include "framework/procedure/procedure_component.h"
#include "game/shell/game_entry.h"

template <typename T>
bool Quellar::testing::Scenario::InProcedure() const {
  auto* p = GameEntry::Procedure();
  return p && p->IsCurrent<T>();
}
