/*
 * Draws a debug panel that writes the last finished run to disk on request and switches the ghost
 * setting. The status line and the save both go through the current run recorder, looked up anew
 * on each call, so the panel itself holds only the text of its last result. That text stays under
 * the button until the next press replaces it.
 */
#include "game/replay/replay_debugger_window.h"

#include <imgui.h>

#include <cstdio>

#include "engine/core/date_clock.h"
#include "engine/core/log.h"
#include "framework/setting/setting_component.h"
#include "game/replay/run_recorder.h"
#include "game/shell/game_entry.h"

namespace Quellar {

bool ReplayDebuggerWindow::SaveLastRunForReport(std::string& path, std::string& error) {
  RunRecorder* recorder = RunRecorder::Current();
  if (!recorder) {
    error = "the game records no runs";
    return false;
  }
  engine::LocalDateTime t = engine::DateClock::Current().LocalNow();
  char name[64];
  // Every field is zero-padded, so sorting the names alphabetically sorts the reports by time. The
  // resolution is one second.
  std::snprintf(name, sizeof name, "report-%04d%02d%02d-%02d%02d%02d.qreplay", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  path = framework::SettingComponent::SaveDirectory() + "/replays/" + name;
  if (!recorder->SaveLastRunAs(path, error)) return false;
  engine::Log::Info("The last run's replay is saved as '{0}' (play it with --replay).", path);
  return true;
}

void ReplayDebuggerWindow::OnDraw() {
  RunRecorder* recorder = RunRecorder::Current();
  const ReplayFile* last = recorder ? recorder->LastRun() : nullptr;
  if (last) ImGui::Text("Last run: %s", last->outcome.ToString().c_str());
  else ImGui::TextUnformatted("No run has finished yet.");
  if (ImGui::Button("Save last run's replay")) {
    std::string path, error;
    m_Message = SaveLastRunForReport(path, error) ? "Saved " + path : "Not saved: " + error;
    if (!error.empty()) engine::Log::Error("The last run's replay can not be saved: {0}", error);
  }
  if (!m_Message.empty()) ImGui::TextWrapped("%s", m_Message.c_str());
  if (auto* s = GameEntry::Setting()) {
    // A player who has never touched the box has the ghost on, since 1 is the default.
    bool ghost = s->GetInt(RunRecorder::GhostSetting, 1) != 0;
    if (ImGui::Checkbox("Ghost of the best run", &ghost)) {
      s->SetInt(RunRecorder::GhostSetting, ghost ? 1 : 0);
      s->Save();
    }
  }
}

}  // namespace Quellar
