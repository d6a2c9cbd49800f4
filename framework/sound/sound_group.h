#pragma once
// A named set of sound agents (channels) with its own mute flag and volume. A new sound takes a free
// agent, or else replaces the agent playing the lowest priority when that is lower than its own (or
// equal, unless the group avoids replacement at equal priority). A group may also cap how many copies
// of one clip play at once: past the cap a new copy takes the oldest one's agent, which fades out
// quickly (a burst of the same pickup sound stays at a couple of voices instead of stacking up to
// clipping). A streamed group (music) has its clips decoded while they play instead of whole when
// they load.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/math.h"
#include "engine/core/weak_handle.h"

namespace engine {
class GameObject;
}

namespace framework {

class SoundComponent;
class SoundGroup;

/// One channel of a group. SerialId is 0 while it plays nothing.
class SoundAgent {
 public:
  int SerialId() const { return m_SerialId; }
  SoundGroup* GetSoundGroup() const { return m_Group; }
  const std::string& SoundAssetName() const { return m_AssetName; }
  int Priority() const { return m_Priority; }
  bool MuteInSoundGroup() const { return m_Mute; }
  float VolumeInSoundGroup() const { return m_Volume; }
  bool Loop() const { return m_Loop; }
  bool Paused() const { return m_Paused; }
  /// The volume the device is given now: group and sound volume, mute and fades applied.
  float EffectiveVolume() const;
  engine::AudioChannel Channel() const { return m_Channel; }

 private:
  friend class SoundComponent;
  friend class SoundGroup;
  enum class FadeEnd { None, Stop, Pause };
  SoundGroup* m_Group = nullptr;
  int m_SerialId = 0;
  std::string m_AssetName;
  engine::AudioChannel m_Channel = 0;
  int m_Priority = 0;
  bool m_Mute = false;
  float m_Volume = 1.0f;
  bool m_Loop = false;
  bool m_Paused = false;
  uint64_t m_StartOrder = 0;
  // Fade: the factor moves from m_FadeFrom to m_FadeTo over m_FadeDuration real seconds.
  float m_Fade = 1.0f;
  float m_FadeFrom = 1.0f;
  float m_FadeTo = 1.0f;
  float m_FadeDuration = 0.0f;
  float m_FadeElapsed = 0.0f;
  FadeEnd m_FadeEnd = FadeEnd::None;
  // Followed object (the sound plays at its position while it exists).
  engine::WeakHandle<engine::GameObject> m_Binding;
  engine::Vector3 m_Position{0.0f};
};

class SoundGroup {
 public:
  const std::string& Name() const { return m_Name; }
  int SoundAgentCount() const { return static_cast<int>(m_Agents.size()); }
  bool AvoidBeingReplacedBySamePriority() const { return m_AvoidSamePriority; }
  void SetAvoidBeingReplacedBySamePriority(bool avoid) { m_AvoidSamePriority = avoid; }
  bool Mute() const { return m_Mute; }
  void SetMute(bool mute);
  float Volume() const { return m_Volume; }
  /// Clamped to 0..1.
  void SetVolume(float volume);
  /// Clips of this group are streamed (decoded as they play): long music, not short effects.
  bool Streamed() const { return m_Streamed; }
  void SetStreamed(bool streamed) { m_Streamed = streamed; }
  /// Copies of one clip that may play at once; 0 = as many as there are agents.
  int SameClipLimit() const { return m_SameClipLimit; }
  void SetSameClipLimit(int limit) { m_SameClipLimit = limit < 0 ? 0 : limit; }
  /// Real seconds over which a copy replaced past the limit fades out.
  static constexpr float kSameClipFadeOutSeconds = 0.03f;
  /// Agents playing (or paused) a sound.
  int PlayingCount() const;
  const std::vector<std::unique_ptr<SoundAgent>>& Agents() const { return m_Agents; }
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0f);

 private:
  friend class SoundComponent;
  void ApplyVolumes();
  SoundComponent* m_Owner = nullptr;
  std::string m_Name;
  bool m_AvoidSamePriority = false;
  bool m_Mute = false;
  bool m_Streamed = false;
  int m_SameClipLimit = 0;
  float m_Volume = 1.0f;
  std::vector<std::unique_ptr<SoundAgent>> m_Agents;
};

}  // namespace framework
