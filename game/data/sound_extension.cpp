/*
 * Plays music, sounds and UI sounds by looking up a table row, filling the play parameters and
 * handing the asset path and group name to the sound component. An id without a row gives a
 * warning and an empty result. Music differs from the rest: its serial id is kept in
 * s_MusicSerialId, which PlayMusic sets and StopMusic uses up, so one track at a time is tracked.
 * Mute and SetVolume change the live group first and then store the same value under a key made
 * from the group's name.
 */
#include "game/data/sound_extension.h"

#include "engine/core/log.h"
#include "framework/datatable/data_table_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/sound/sound_group.h"
#include "game/data/asset_utility.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Log;

namespace {
// The sound group of that name; nullptr, with a warning, when there is none.
framework::SoundGroup* NamedGroup(framework::SoundComponent* soundComponent, const std::string& soundGroupName) {
  // An empty name gets its own warning, as the message below would have no name to show.
  if (soundGroupName.empty()) {
    Log::Warning("Sound group is invalid.");
    return nullptr;
  }
  framework::SoundGroup* group = soundComponent->GetSoundGroup(soundGroupName);
  if (!group) Log::Warning("Sound group '{0}' is invalid.", soundGroupName);
  return group;
}
}  // namespace

std::optional<int> SoundExtension::PlayMusic(framework::SoundComponent* soundComponent, int musicId,
                                             std::any userData) {
  // The old track stops before the lookup, so an unknown id ends in silence and not in the earlier
  // music playing on.
  StopMusic(soundComponent);
  const DRMusic* row = DataTableExtension::FindRow<DRMusic>(musicId);
  if (!row) {
    Log::Warning("Can not load music '{0}' from data table.", musicId);
    return std::nullopt;
  }
  framework::PlaySoundParams p;
  // The Music row supplies just the asset name; priority, looping, volume and fade are the same
  // for each track.
  p.priority = 64;
  p.loop = true;
  p.volumeInSoundGroup = 1.0f;
  p.fadeInSeconds = FadeVolumeDuration;
  p.spatialBlend = 0.0f;
  // The id has to be stored, since StopMusic has no other hold on the track.
  s_MusicSerialId = soundComponent->PlaySound(AssetUtility::GetMusicAsset(row->AssetName()), "Music",
                                              Constant::AssetPriority::MusicAsset, p, nullptr, std::move(userData));
  return s_MusicSerialId;
}

void SoundExtension::StopMusic(framework::SoundComponent* soundComponent) {
  // With no id stored there is nothing to stop, so PlayMusic can call this for the first track
  // too.
  if (!s_MusicSerialId) return;
  soundComponent->StopSound(*s_MusicSerialId, FadeVolumeDuration);
  // Forgets the id at once, while the track may still be fading, so a second call does not stop it
  // again.
  s_MusicSerialId.reset();
}

std::optional<int> SoundExtension::PlaySound(framework::SoundComponent* soundComponent, int soundId,
                                             engine::GameObject* bindingObject, std::any userData) {
  // Starting a sound stops nothing, and its serial id is not kept here: a caller that wants to
  // stop a looping sound must hold on to the returned id.
  const DRSound* row = DataTableExtension::FindRow<DRSound>(soundId);
  if (!row) {
    Log::Warning("Can not load sound '{0}' from data table.", soundId);
    return std::nullopt;
  }
  framework::PlaySoundParams p;
  p.priority = row->Priority();
  p.loop = row->Loop();
  p.volumeInSoundGroup = row->Volume();
  p.spatialBlend = row->SpatialBlend();
  return soundComponent->PlaySound(AssetUtility::GetSoundAsset(row->AssetName()), "Sound",
                                   Constant::AssetPriority::SoundAsset, p, bindingObject, std::move(userData));
}

std::optional<int> SoundExtension::PlayUISound(framework::SoundComponent* soundComponent, int uiSoundId,
                                               std::any userData) {
  const DRUISound* row = DataTableExtension::FindRow<DRUISound>(uiSoundId);
  if (!row) {
    Log::Warning("Can not load UI sound '{0}' from data table.", uiSoundId);
    return std::nullopt;
  }
  framework::PlaySoundParams p;
  p.priority = row->Priority();
  // Looping and spatial blend are fixed for UI sounds; the row decides just the asset, the
  // priority and the volume.
  p.loop = false;
  p.volumeInSoundGroup = row->Volume();
  p.spatialBlend = 0.0f;
  return soundComponent->PlaySound(AssetUtility::GetUISoundAsset(row->AssetName()), "UISound",
                                   Constant::AssetPriority::UISoundAsset, p, nullptr, std::move(userData));
}

void SoundExtension::Mute(framework::SoundComponent* soundComponent, const std::string& soundGroupName, bool mute) {
  framework::SoundGroup* group = NamedGroup(soundComponent, soundGroupName);
  // Leaving here keeps a setting from being written for a group that does not exist.
  if (!group) return;
  group->SetMute(mute);
  GameEntry::Setting()->SetBool(Constant::Setting::Muted(soundGroupName), mute);
  GameEntry::Setting()->Save();
}

void SoundExtension::SetVolume(framework::SoundComponent* soundComponent, const std::string& soundGroupName,
                               float volume) {
  framework::SoundGroup* group = NamedGroup(soundComponent, soundGroupName);
  if (!group) return;
  group->SetVolume(volume);
  GameEntry::Setting()->SetFloat(Constant::Setting::Volume(soundGroupName), volume);
  // Saved with each call, so a caller that follows a dragged slider would save at every step.
  GameEntry::Setting()->Save();
}

}  // namespace Quellar
