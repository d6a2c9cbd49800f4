#pragma once
// Sound groups and playback. PlaySound returns a new serial id at once; the clip is read through the
// resource component (once per asset, then kept), decoded by the installed audio back-end and started
// on a later frame, raising PlaySoundSuccessEventArgs or PlaySoundFailureEventArgs. Fades run here in
// real time, so pausing the game does not freeze them. The back-end is the world's engine::AudioBackend
// system; without one a NullAudioBackend is used.
#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "framework/base/service_registry.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/asset_cache.h"
#include "framework/sound/sound_group.h"

namespace framework {

struct PlaySoundParams {
  /// Seconds into the clip to start from.
  float time = 0.0f;
  bool muteInSoundGroup = false;
  bool loop = false;
  /// Priority within the group (higher replaces lower when no agent is free).
  int priority = 0;
  float volumeInSoundGroup = 1.0f;
  float fadeInSeconds = 0.0f;
  float pitch = 1.0f;
  /// 0 = flat, 1 = fully positional.
  float spatialBlend = 0.0f;
  float maxDistance = 100.0f;
};

enum class PlaySoundErrorCode {
  Unknown,
  SoundGroupNotExist,
  SoundGroupHasNoAgent,
  LoadAssetFailure,
  IgnoredDueToLowPriority,
  SetSoundAssetFailure,
};
const char* PlaySoundErrorCodeName(PlaySoundErrorCode code);

class PlaySoundSuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<PlaySoundSuccessEventArgs>();
  int Id() const override { return EventId; }
  PlaySoundSuccessEventArgs(int serialId, std::string assetName, std::string groupName, float duration, std::any userData)
      : m_SerialId(serialId),
        m_SoundAssetName(std::move(assetName)),
        m_SoundGroupName(std::move(groupName)),
        m_Duration(duration),
        m_UserData(std::move(userData)) {}
  int SerialId() const { return m_SerialId; }
  const std::string& SoundAssetName() const { return m_SoundAssetName; }
  const std::string& SoundGroupName() const { return m_SoundGroupName; }
  float Duration() const { return m_Duration; }
  const std::any& UserData() const { return m_UserData; }

 private:
  int m_SerialId;
  std::string m_SoundAssetName;
  std::string m_SoundGroupName;
  float m_Duration;
  std::any m_UserData;
};

class PlaySoundFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<PlaySoundFailureEventArgs>();
  int Id() const override { return EventId; }
  PlaySoundFailureEventArgs(int serialId, std::string assetName, std::string groupName, PlaySoundParams params,
                            PlaySoundErrorCode code, std::string error, std::any userData)
      : m_SerialId(serialId),
        m_SoundAssetName(std::move(assetName)),
        m_SoundGroupName(std::move(groupName)),
        m_Params(params),
        m_ErrorCode(code),
        m_ErrorMessage(std::move(error)),
        m_UserData(std::move(userData)) {}
  int SerialId() const { return m_SerialId; }
  const std::string& SoundAssetName() const { return m_SoundAssetName; }
  const std::string& SoundGroupName() const { return m_SoundGroupName; }
  const PlaySoundParams& GetPlaySoundParams() const { return m_Params; }
  PlaySoundErrorCode ErrorCode() const { return m_ErrorCode; }
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  int m_SerialId;
  std::string m_SoundAssetName;
  std::string m_SoundGroupName;
  PlaySoundParams m_Params;
  PlaySoundErrorCode m_ErrorCode;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

class SoundComponent : public ServiceComponent {
 public:
  SoundComponent();
  ~SoundComponent() override;

  // Groups.
  /// False (logged) when the name is empty or taken, or agentCount < 1.
  bool AddSoundGroup(const std::string& soundGroupName, int soundAgentCount = 1,
                     bool avoidBeingReplacedBySamePriority = false, bool soundGroupMute = false,
                     float soundGroupVolume = 1.0f);
  bool HasSoundGroup(const std::string& soundGroupName) const { return GetSoundGroup(soundGroupName) != nullptr; }
  SoundGroup* GetSoundGroup(const std::string& soundGroupName) const;
  std::vector<SoundGroup*> GetAllSoundGroups() const;
  int SoundGroupCount() const { return static_cast<int>(m_Groups.size()); }

  // Playback.
  /// A new serial id for this request (1, 2, 3, ...), also when playing then fails. The sound follows
  /// bindingObject's position while that object exists.
  int PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority = 0,
                const PlaySoundParams& params = {}, engine::GameObject* bindingObject = nullptr,
                std::any userData = {});
  /// As PlaySound, at a fixed world position.
  int PlaySoundAt(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                  const PlaySoundParams& params, const engine::Vector3& worldPosition, std::any userData = {});
  bool IsLoadingSound(int serialId) const { return m_Loading.count(serialId) > 0; }
  std::vector<int> GetAllLoadingSoundSerialIds() const;
  /// Whether the sound is playing or paused (false while loading or once it ended).
  bool IsPlayingSound(int serialId) const { return FindAgent(serialId) != nullptr; }
  /// Stops a playing sound (fading out first when asked) or cancels one still loading.
  /// False when there is no such sound.
  bool StopSound(int serialId, float fadeOutSeconds = 0.0f);
  void StopAllLoadedSounds(float fadeOutSeconds = 0.0f);
  void StopAllLoadingSounds();
  bool PauseSound(int serialId, float fadeOutSeconds = 0.0f);
  bool ResumeSound(int serialId, float fadeInSeconds = 0.0f);
  /// The agent playing the sound, or null.
  SoundAgent* FindAgent(int serialId) const;

  /// The object whose position and facing the listener takes each frame (null: origin).
  void SetListener(engine::GameObject* listener);
  /// The back-end in use (the world's, or the built-in null one).
  engine::AudioBackend* Backend();
  /// Clips decoded so far (each asset once; once more when a streamed group plays it too).
  int CachedClipCount() const { return m_Clips.Count() + m_Streams.Count(); }

  void Deserialize(const nlohmann::json& data) override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend class SoundGroup;
  struct Pending {
    int serialId = 0;
    std::string assetName;
    std::string groupName;
    int priority = 0;
    PlaySoundParams params;
    engine::WeakHandle<engine::GameObject> binding;
    bool hasPosition = false;
    engine::Vector3 position{0.0f};
    std::any userData;
    int64_t frame = 0;
    double startTime = 0.0;
    bool ready = false;
  };
  int Request(Pending p);
  void RequestClip(int serialId, const std::string& assetName, int priority, bool streamed);
  std::optional<engine::AudioClipId> DecodeClip(const Asset& asset, bool streamed, std::string& error);
  AssetCache<engine::AudioClipId>& ClipsOf(const std::string& groupName);
  void StartPlaying(Pending& p);
  void Fail(const Pending& p, PlaySoundErrorCode code, const std::string& error);
  void ResetAgent(SoundAgent& agent, bool stopChannel);
  void ApplyVolume(SoundAgent& agent);
  void StartFade(SoundAgent& agent, float to, float seconds, int fadeEnd);
  double ClockNow() const;
  int64_t FrameNow() const;

  std::vector<std::unique_ptr<SoundGroup>> m_Groups;
  std::unordered_map<int, Pending> m_Loading;
  AssetCache<engine::AudioClipId> m_Clips{
      [this](const Asset& asset, std::string& error) { return DecodeClip(asset, false, error); }};
  // Clips of streamed groups.
  AssetCache<engine::AudioClipId> m_Streams{
      [this](const Asset& asset, std::string& error) { return DecodeClip(asset, true, error); }};
  std::unique_ptr<engine::NullAudioBackend> m_FallbackBackend;
  engine::AudioBackend* m_Backend = nullptr;
  engine::WeakHandle<engine::GameObject> m_Listener;
  int m_Serial = 0;
  uint64_t m_StartOrder = 0;
};

}  // namespace framework
