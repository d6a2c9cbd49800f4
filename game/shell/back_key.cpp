/*
 * Turns an Escape or Back key press into a press on a dialog's own button, so the dialog closes
 * through its usual button handling. Each update polls the two keys; a hit walks the UI groups
 * from the greatest depth down, and the first visible form that still counts as facing the player
 * decides the outcome.
 */
#include "game/shell/back_key.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/ui/ui_group.h"
#include "game/shell/game_entry.h"

namespace Quellar {

namespace {
// Takes the name by value, since it is lowercased in place. The unsigned char parameter matters
// because std::tolower is undefined for negative values.
bool NameMeansClose(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find("close") != std::string::npos || name.find("back") != std::string::npos;
}
}  // namespace

void BackKey::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape) || engine::Input::GetKeyDown(engine::KeyCode::Back))
    CloseTopDialog();
}

// With several matching buttons, the first one in GetComponentsInChildren order wins.
engine::Button* BackKey::FindCloseButton(engine::GameObject* formRoot) {
  if (!formRoot) return nullptr;
  for (engine::Button* b : formRoot->GetComponentsInChildren<engine::Button>()) {
    if (b->IsInteractable() && b->IsActiveAndEnabled() && NameMeansClose(b->GetGameObject()->Name())) return b;
  }
  return nullptr;
}

bool BackKey::CloseTopDialog() {
  auto* ui = GameEntry::UI();
  if (!ui) return false;
  // Groups above the main screen's, the deepest first.
  std::vector<framework::UIGroup*> groups = ui->GetAllUIGroups();
  std::sort(groups.begin(), groups.end(), [](auto* a, auto* b) { return a->Depth() > b->Depth(); });
  for (framework::UIGroup* group : groups) {
    if (group->Name() == "Default") continue;
    framework::UIForm* top = group->CurrentUIForm();
    if (!top || !top->Logic() || !top->Logic()->Visible()) continue;
    // An overlay that has stepped aside (clear, letting touches through) is not what the player faces.
    if (const auto* shown = top->Logic()->InstanceRoot()->GetComponent<engine::CanvasGroup>())
      if (shown->Alpha() <= 0.0f && !shown->BlocksRaycasts()) continue;
    if (engine::Button* close = FindCloseButton(top->Logic()->InstanceRoot())) {
      close->Press();
      return true;
    }
    // Stops here without trying shallower groups; otherwise the key would close a dialog hidden
    // beneath this one.
    return false;  // the top dialog must be answered
  }
  return false;
}

}  // namespace Quellar
