#pragma once
// A window of the in-game debug console, registered under a path ("GameDebug").
#include <any>
#include <vector>

namespace framework {

class IDebuggerWindow {
 public:
  virtual ~IDebuggerWindow() = default;
  /// Once, when registered, with the arguments given to RegisterDebuggerWindow.
  virtual void Initialize(const std::vector<std::any>& /*args*/) {}
  /// Once, when unregistered or when the console goes away.
  virtual void Shutdown() {}
  /// The window became the one shown (or the console opened on it).
  virtual void OnEnter() {}
  /// Another window is shown now, or the console closed.
  virtual void OnLeave() {}
  /// Every frame while the window is shown.
  virtual void OnUpdate(float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
  /// Draws the window's contents; called by the console back-end inside its frame.
  virtual void OnDraw() = 0;
};

}  // namespace framework
