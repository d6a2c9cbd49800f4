/*
 * Draws a row of developer buttons and applies each one's action straight to the settings. ImGui
 * reports a click as the return value of the button call, so an action runs in the middle of
 * drawing, in the frame of the click.
 */
#include "game/shell/change_language_debugger_window.h"

#include <imgui.h>

#include "framework/setting/setting_component.h"
#include "game/data/wallet.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using S = Constant::Setting;

void ChangeLanguageDebuggerWindow::OnDraw() {
  ImGui::BeginChild("GameDebugScroll", ImVec2(0, 0), false);
  // The label is rich text "<b>Change Language</b>": bold is drawn as a plain heading here.
  ImGui::TextUnformatted("Change Language");
  ImGui::Separator();
  // A width of 0 fits the button to its label; the height is fixed at 30.
  if (ImGui::Button("Clear Data", ImVec2(0, 30))) ClearData();
  ImGui::SameLine();
  if (ImGui::Button("Add Money 100000", ImVec2(0, 30))) AddMoney();
  ImGui::SameLine();
  if (ImGui::Button("Add Diamond 10000", ImVec2(0, 30))) AddDiamond();
  ImGui::SameLine();
  if (ImGui::Button("UnlockCar", ImVec2(0, 30))) UnlockCar();
  m_ScrollPosition = ImGui::GetScrollY();
  ImGui::EndChild();
}

void ChangeLanguageDebuggerWindow::ClearData() {
  GameEntry::Setting()->RemoveAllSettings();
  GameEntry::Setting()->Save();
}

void ChangeLanguageDebuggerWindow::AddMoney() {
  Wallet(*GameEntry::Setting()).AddMoney(100000);
}

void ChangeLanguageDebuggerWindow::AddDiamond() {
  Wallet(*GameEntry::Setting()).AddDiamonds(10000);
}

void ChangeLanguageDebuggerWindow::UnlockCar() {
  auto* s = GameEntry::Setting();
  // Covers the ids 10001 to 10100, writing 1 under keys such as "CarId_10001", whether or not a
  // car has that id.
  for (int i = 0; i < 100; ++i) {
    s->SetInt(S::CarId(10001 + i), 1);
    s->Save();
  }
}

}  // namespace Quellar
