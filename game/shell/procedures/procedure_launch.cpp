/*
 * Prepares the settings the rest of the start-up relies on, then moves to ProcedureSplash at the
 * first update. All the work happens in OnEnter: scene and mode go into the procedure owner's
 * data, while language, resource variant, quality and sound are read from the saved settings or
 * their defaults and passed to the services. The steps are ordered, since the variant is derived
 * from the language chosen just before.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/shell/procedures/procedure_launch.h"

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/render/graphics_device.h"
#include "framework/base/base_component.h"
#include "framework/localization/localization_component.h"
#include "framework/resource/resource_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/config_component.h"
#include "game/data/sound_extension.h"
#include "game/run/game_base.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_splash.h"

namespace Quellar {

using engine::Log;
using framework::Language;

void ProcedureLaunch::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  GameEntry::Config()->InitBuildInfo();
  // Kept on the owner so that it outlives this procedure; ProcedureChangeScene reads it to find
  // its table row.
  procedureOwner.SetData<int>(Constant::ProcedureData::NextSceneId, static_cast<int>(SceneId::Main));
  procedureOwner.SetData<int>(Constant::ProcedureData::GameMode, static_cast<int>(GameMode::Survival));
  InitLanguageSettings();
  InitCurrentVariant();
  InitQualitySettings();
  InitSoundSettings();
  GameEntry::Config()->InitDefaultDictionary();
}

void ProcedureLaunch::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  // Unconditional, so whatever must be ready for the next procedure has to be finished within
  // OnEnter.
  ChangeState<ProcedureSplash>(procedureOwner);
}

void ProcedureLaunch::InitLanguageSettings() {
  auto* base = GameEntry::Base();
  auto* loc = GameEntry::Localization();
  // In the editor's resource mode the editor language, when set, stays.
  if (base->EditorResourceMode() && loc->GetLanguage() != Language::Unspecified) return;
  // Stays English when nothing is saved or the saved name does not parse; in both cases the stored
  // text is left alone.
  Language language = Language::English;
  std::string saved = GameEntry::Setting()->GetString(Constant::Setting::Language);
  if (!saved.empty()) {
    Language parsed;
    if (framework::TryParseLanguage(saved, parsed)) language = parsed;
  }
  // Reached with another language only when the saved name parsed but is not one of these four.
  // The setting is then overwritten, so the next start reads English directly.
  if (language != Language::ChineseSimplified && language != Language::ChineseTraditional &&
      language != Language::English && language != Language::Korean) {
    language = Language::English;
    GameEntry::Setting()->SetString(Constant::Setting::Language, framework::LanguageName(language));
    GameEntry::Setting()->Save();
  }
  loc->SetLanguage(language);
  Log::Info("Init language settings complete, current language is '{0}'.", framework::LanguageName(language));
}

void ProcedureLaunch::InitCurrentVariant() {
  if (GameEntry::Base()->EditorResourceMode()) return;
  std::string variant;
  switch (GameEntry::Localization()->GetLanguage()) {
    case Language::ChineseSimplified: variant = "zh-cn"; break;
    case Language::ChineseTraditional: variant = "zh-tw"; break;
    case Language::English: variant = "en-us"; break;
    case Language::Korean: variant = "ko-kr"; break;
    // Outside the editor's resource mode InitLanguageSettings has already narrowed the language to
    // the four above, so this is only a backstop. A newly supported language needs a case here as
    // well as in that check.
    default: variant = "zh-cn"; break;
  }
  GameEntry::Resource()->SetCurrentVariant(variant);
  Log::Info("Init current variant complete.");
}

void ProcedureLaunch::InitQualitySettings() {
  int fallback = static_cast<int>(GameEntry::Config()->DeviceModelConfig().GetDefaultQualityLevel());
  // A device that draws on the CPU gets the tier of the weakest machines the table lists (virtual
  // machines), whatever its model, until the player picks a level of their own.
  constexpr int kSoftwareRendererLevel = static_cast<int>(QualityLevelType::Fast);
  // The level is only ever lowered: a default already at or below the software level stays. The
  // HasSetting test keeps the log line true, as a saved level would win over the fallback anyway.
  if (engine::GraphicsDevice::IsSoftwareRenderer() && fallback > kSoftwareRendererLevel &&
      !GameEntry::Setting()->HasSetting(Constant::Setting::QualityLevel)) {
    fallback = kSoftwareRendererLevel;
    Log::Info("The graphics device '{0}' draws on the CPU: quality level '{1}' until one is chosen.",
              engine::GraphicsDevice::Name(), engine::QualitySettings::Names()[static_cast<size_t>(fallback)]);
  }
  // The fallback is not written to the settings, so it is worked out afresh at each start until a
  // level is saved.
  int quality = GameEntry::Setting()->GetInt(Constant::Setting::QualityLevel, fallback);
  engine::QualitySettings::SetQualityLevel(quality, true);
  Log::Info("Init quality settings complete.");
}

void ProcedureLaunch::InitSoundSettings() {
  auto* sound = GameEntry::Sound();
  auto* setting = GameEntry::Setting();
  for (const char* group : {"Music", "Sound", "UISound"}) {
    // Converted to a string because comparing two char pointers would compare addresses, not text.
    // Only "Music" has its own default volume; the other two groups share one.
    float defaultVolume = std::string(group) == "Music" ? Constant::Setting::MusicVolumeDefault
                                                        : Constant::Setting::SoundVolumeDefault;
    // A group with no saved choice starts unmuted. The volume is set even for a muted group.
    SoundExtension::Mute(sound, group, setting->GetBool(Constant::Setting::Muted(group), false));
    SoundExtension::SetVolume(sound, group, setting->GetFloat(Constant::Setting::Volume(group), defaultVolume));
  }
  Log::Info("Init sound settings complete.");
}

}  // namespace Quellar
