/*
 * Shows the saved sound and ghost choices when the dialog opens, then applies each change as its
 * control reports it. Controls reach the handlers by method name through ReceiveMessage, with
 * toggle values arriving as text. Sharing finishes in a callback that may outlive the form, so the
 * first-share reward depends on the saved settings and not on the dialog.
 */
#include "game/dialogs/setting_form.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/toggle.h"
#include "engine/vehicle/engine_audio.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/sound_extension.h"
#include "game/data/wallet.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/replay/run_recorder.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_parse.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

void SettingForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // One group stands for all three, because OnMusicMuteChanged sets them together. The "SoundOn"
  // object is shown while muted, both here and there.
  const bool muted = GameEntry::Setting()->GetBool(S::Muted("Music"), false);
  if (muted) ShowObject("SoundOn");
  else HideObject("SoundOn");
  // The toggle shows the saved state without muting anything again.
  if (engine::GameObject* toggleObject = gameObjects().Find("SoundToggle"))
    if (auto* toggle = toggleObject->GetComponent<engine::Toggle>()) toggle->SetIsOnWithoutNotify(muted);
  // With nothing saved the default is 1, so the ghost starts switched on.
  if (engine::GameObject* toggleObject = gameObjects().Find("GhostToggle"))
    if (auto* toggle = toggleObject->GetComponent<engine::Toggle>())
      toggle->SetIsOnWithoutNotify(GameEntry::Setting()->GetInt(RunRecorder::GhostSetting, 1) != 0);
  DialogSupport::PlayFormState(*this, "FormIn");
  // Replays the state the button takes after the first paid share.
  if (GameEntry::Setting()->GetBool(S::ShareFirst, false)) PlayAnimator("Share", "Share");
}

void SettingForm::OnMusicMuteChanged(bool isOn) {
  for (const char* group : {"Music", "Sound", "UISound"}) SoundExtension::Mute(GameEntry::Sound(), group, isOn);
  // Engine audio components are switched off one by one in addition to muting the three sound
  // groups.
  if (engine::World* world = GetWorld())
    for (auto* audio : world->FindObjectsOfType<engine::EngineAudio>(true)) audio->SetEnabled(!isOn);
  if (isOn) ShowObject("SoundOn");
  else HideObject("SoundOn");
}

void SettingForm::OnGhostChanged(bool isOn) {
  auto* settings = GameEntry::Setting();
  settings->SetInt(RunRecorder::GhostSetting, isOn ? 1 : 0);
  settings->Save();
}

void SettingForm::OnShare() {
  // A weak handle, so the callback can tell whether the form still exists when the share
  // completes.
  auto self = engine::Weak(this);
  GameEntry::SDK()->Share([self] { OnShareComplete(self); });
}

void SettingForm::OnShareComplete(engine::WeakHandle<SettingForm> form) {
  auto* settings = GameEntry::Setting();
  if (!settings->GetBool(S::ShareFirst, false)) {
    // Set before the diamonds are added, so a second completion skips this block and only reports
    // the share event below.
    settings->SetBool(S::ShareFirst, true);
    int total = Wallet(*settings).AddDiamonds(FirstShareDiamonds);
    // The amount is sent as fixed text, so a change to FirstShareDiamonds has to be made here as
    // well.
    GameEntry::SDK()->OnEvent(AnalyticsEvent::DiamondGain, std::string("100"));
    // Only the visual effects need the form; the diamonds and the menu's counter are updated
    // without it.
    if (form && form->Available()) {
      form->PlayAnimator("Share", "Share");
      form->PlayParticleSystem("UIDiamond");
    }
    if (MenuForm* menu = DialogSupport::MainForm()) menu->UpdataDiamond(total, FirstShareDiamonds, true);
  }
  GameEntry::SDK()->OnEvent(AnalyticsEvent::ShareSuccess, std::string("1"));
}

void SettingForm::OnDestroy() {
  UGuiForm::OnDestroy();
}

bool SettingForm::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnMusicMuteChanged") {
    OnMusicMuteChanged(ParseBoolArgument(argument));
    return true;
  }
  if (method == "OnGhostChanged") {
    OnGhostChanged(ParseBoolArgument(argument));
    return true;
  }
  if (method == "OnShare") {
    OnShare();
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
