/*
 * Draws one button for each quality level and the figures the renderer reports for the level in
 * force. A click goes through SetQualityLevel, and the figures are fetched after the buttons, so
 * they follow a level picked in the same frame.
 */
#include "game/shell/quality_debugger_window.h"

#include <imgui.h>

#include "engine/core/device.h"
#include "engine/render/render_quality.h"
#include "framework/setting/setting_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

void QualityDebuggerWindow::OnDraw() {
  const auto& names = engine::QualitySettings::Names();
  const int current = engine::QualitySettings::GetQualityLevel();
  ImGui::TextUnformatted("Quality level");
  for (int i = 0; i < static_cast<int>(names.size()); ++i)
    if (ImGui::RadioButton(names[static_cast<size_t>(i)].c_str(), current == i) && current != i) SetQualityLevel(i);
  const engine::RenderQuality q = engine::RenderQuality::Current();
  ImGui::Separator();
  ImGui::Text("Render scale %.0f%%", q.renderScale * 100.0f);
  ImGui::Text("Contact shadows %s", q.contactShadows ? "on" : "off");
  ImGui::Text("Particles drawn %.0f%%", q.particleShare * 100.0f);
  if (q.radialBlurSamples > 0) ImGui::Text("Radial blur %d taps", q.radialBlurSamples);
  else ImGui::TextUnformatted("Radial blur off");
  ImGui::Text("Fog distance %.0f%%", q.fogDistance * 100.0f);
  ImGui::Text("Point lights %d", q.pointLights);
}

void QualityDebuggerWindow::SetQualityLevel(int level) {
  engine::QualitySettings::SetQualityLevel(level, true);
  if (auto* setting = GameEntry::Setting()) {
    // The level is read back from the engine instead of storing the argument, so the saved value
    // is the one really in force after an out-of-range request.
    setting->SetInt(Constant::Setting::QualityLevel, engine::QualitySettings::GetQualityLevel());
    setting->Save();
  }
}

}  // namespace Quellar
