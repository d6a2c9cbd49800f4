#include "game/shell/save_notice.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/text.h"
#include "framework/localization/localization_component.h"
#include "framework/setting/setting_component.h"
#include "game/shell/game_entry.h"
#include "game/ui/ugui_form.h"

namespace Quellar {

using Store = framework::SettingComponent;

void SaveNotice::Start() { Hide(); }

void SaveNotice::Update() {
  engine::World* world = GetWorld();
  const double now = world ? world->GetTime().unscaledTime : 0.0;
  if (!m_Shown.empty() && now >= m_HideAt) Hide();

  Store* settings = GameEntry::Setting();
  framework::LocalizationComponent* localization = GameEntry::Localization();
  // Problems wait in the store until the player's dictionary is there to say them.
  if (!settings || !localization || !localization->HasRawString(kFailedKey)) return;
  const unsigned problems = settings->TakeProblems();
  if (problems == 0) return;

  std::string text;
  auto add = [&](const char* key) {
    if (!text.empty()) text += "\n";
    text += localization->GetRawString(key);
  };
  // A reset says more than a restore: when both happened, the reset is what the player must know.
  if (problems & Store::kReset) add(kResetKey);
  else if (problems & Store::kRestored) add(kRestoredKey);
  if (problems & Store::kSaveFailed) add(kFailedKey);
  if (!m_Shown.empty()) text = m_Shown + "\n" + text;
  Show(text);
  m_HideAt = now + kShowSeconds;
}

void SaveNotice::Show(const std::string& text) {
  m_Shown = text;
  engine::GameObject* panel = GetGameObject()->FindDescendant("SaveNoticePanel");
  engine::GameObject* label = GetGameObject()->FindDescendant("SaveNoticeText");
  auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
  if (!panel || !t) {
    engine::Log::Error("The save notice has no 'SaveNoticePanel' with a 'SaveNoticeText' text.");
    return;
  }
  t->SetText(text);
  // The language's own font (Chinese and Korean need theirs), once the game has loaded it.
  if (!UGuiForm::MainFontPath().empty()) t->SetFont(UGuiForm::MainFontPath());
  panel->SetActive(true);
}

void SaveNotice::Hide() {
  m_Shown.clear();
  if (engine::GameObject* panel = GetGameObject()->FindDescendant("SaveNoticePanel")) panel->SetActive(false);
}

}  // namespace Quellar
