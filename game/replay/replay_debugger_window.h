#pragma once
// The "Replay" developer window of the debug console: saves the last run's replay for a bug report
// (into the save folder's replays/, named by the date) and turns the ghost car on or off.
#include <string>

#include "framework/debugger/debugger_window.h"

namespace Quellar {

class ReplayDebuggerWindow : public framework::IDebuggerWindow {
 public:
  void OnDraw() override;

  /// Writes the last finished run's replay as "replays/report-yyyyMMdd-HHmmss.qreplay" in the save
  /// folder; `path` is where it went. False with `error` when there is no run to save or it fails.
  static bool SaveLastRunForReport(std::string& path, std::string& error);

 private:
  std::string m_Message;
};

}  // namespace Quellar
