#pragma once
// The debug console: a registry of windows by path. Drawing belongs to a back-end (an immediate-mode
// GUI), which calls DrawAll() inside its frame; this service keeps the windows, which one is shown,
// and whether the console is open. It puts one "Debugger" window into the engine's console, with a
// tab per registered window, and is open exactly while that console is (F1 in a window).
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/service_registry.h"
#include "framework/debugger/debugger_window.h"

namespace framework {

class DebuggerComponent : public ServiceComponent {
 public:
  /// Wraps one window's drawing, e.g. begin a tab named `path`, call `draw`, end the tab.
  using WindowFrame = std::function<void(const std::string& path, const std::function<void()>& draw)>;

  DebuggerComponent();
  ~DebuggerComponent() override;

  /// Whether the console is open.
  bool ActiveWindow() const { return m_ActiveWindow; }
  /// Opens or closes the engine's console with it.
  void SetActiveWindow(bool active);

  /// Title of this service's window in the engine's console.
  static constexpr const char* kConsoleTitle = "Debugger";

  /// Adds a window and calls its Initialize(args). False (logged) for an empty or taken path.
  bool RegisterDebuggerWindow(const std::string& path, std::unique_ptr<IDebuggerWindow> window,
                              std::vector<std::any> args = {});
  /// Shuts the window down and removes it. False when there is none.
  bool UnregisterDebuggerWindow(const std::string& path);
  /// nullptr when no window has that path.
  IDebuggerWindow* GetDebuggerWindow(const std::string& path) const;
  /// Paths in registration order.
  std::vector<std::string> GetDebuggerWindowPaths() const;

  /// Shows the window at `path` (the previous one gets OnLeave, this one OnEnter while the console is open).
  bool SelectDebuggerWindow(const std::string& path);
  /// Path of the window shown ("" when none).
  const std::string& SelectedWindowPath() const { return m_Selected; }

  /// Draws the shown window when the console is open (`allWindows`: every window, in order).
  /// A window that throws is logged; the others still draw.
  void DrawAll(const WindowFrame& frame = {}, bool allWindows = false);

  /// "activeWindow": open the console at start.
  void Deserialize(const nlohmann::json& data) override;
  void Awake() override;
  /// Follows the engine's console: opening it (F1) opens this one, closing it closes this one.
  void Update() override;
  void OnDestroy() override;

 private:
  struct Entry {
    std::string path;
    std::unique_ptr<IDebuggerWindow> window;
  };
  Entry* Find(const std::string& path);
  const Entry* Find(const std::string& path) const;
  void Call(const std::string& path, const char* what, const std::function<void()>& fn);

  std::vector<Entry> m_Windows;
  /// Draws every window as a tab of the console window; the tab the user picks becomes the one shown.
  void DrawConsoleTabs();

  std::string m_Selected;
  bool m_ActiveWindow = false;
  int m_ConsoleWindow = 0;
};

}  // namespace framework
