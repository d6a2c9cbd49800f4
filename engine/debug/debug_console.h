#pragma once
// The developer console: Dear ImGui windows over the game, toggled with F1. Anything may add a
// window (the framework's debugger registers its windows here); the window back-end draws them.
#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

class DebugConsole {
 public:
  using DrawFunction = std::function<void()>;

  /// Adds a window drawn (between ImGui::Begin/End named `title`) while the console is open; returns
  /// an id for RemoveWindow. With `tabs`, its contents sit in a tab bar that DrawTab fills.
  /// The framework's debugger hooks in with:
  ///   AddWindow("Debugger", [this] { DrawAll(&engine::DebugConsole::DrawTab, true); }, true);
  static int AddWindow(std::string title, DrawFunction draw, bool tabs = false);
  /// One tab of a tabbed window: draws `draw` when the tab named `path` is the selected one.
  static void DrawTab(const std::string& path, const std::function<void()>& draw);
  static void RemoveWindow(int id);
  static std::vector<std::string> WindowTitles();
  static bool IsOpen();
  static void SetOpen(bool open);
  static void Toggle() { SetOpen(!IsOpen()); }

  // Used by the window back-end.
  bool Init(SDL_Window* window, void* glContext);
  void Shutdown();
  /// True when the console took the event (the game should not see it).
  bool ProcessEvent(const SDL_Event& event);
  /// Draws the open console (call after the game's frame, before the swap).
  void Draw();
  bool Ready() const { return m_Ready; }

 private:
  bool m_Ready = false;
};

}  // namespace engine
