#pragma once
// The sound device behind the sound groups. The app installs one as a world system
// (world.AddSystem(std::make_unique<SdlAudioBackend>())); headless runs use NullAudioBackend.
// Volumes are final (group, sound and fade already multiplied in by the caller), 0..1.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

/// A decoded clip; 0 is never a valid id.
using AudioClipId = int;
/// One playing instance of a clip; 0 is never a valid handle, and handles are never reused.
using AudioChannel = int64_t;

struct AudioPlayParams {
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  /// 0 = flat, 1 = fully positional (attenuated by distance to the listener, panned).
  float spatialBlend = 0.0f;
  Vector3 position{0.0f};
  /// Beyond this distance a positional sound is silent.
  float maxDistance = 100.0f;
  /// Seconds into the clip to start from.
  float startTime = 0.0f;
};

class AudioBackend : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Audio; }
  /// Decodes a clip from file bytes (wav, mp3, ogg). 0 on failure (the reason is logged, naming `name`).
  virtual AudioClipId LoadClip(const std::string& name, const std::vector<uint8_t>& bytes) = 0;
  /// A clip decoded bit by bit while it plays (music): keeps only the file bytes. Back-ends that can
  /// not stream decode it whole. 0 on failure, as LoadClip.
  virtual AudioClipId LoadStream(const std::string& name, const std::vector<uint8_t>& bytes) {
    return LoadClip(name, bytes);
  }
  virtual void UnloadClip(AudioClipId clip) = 0;
  /// Length in seconds, 0 when unknown.
  virtual float ClipLength(AudioClipId clip) const = 0;

  /// Starts the clip; 0 when it cannot play (unknown clip, no free device channel).
  virtual AudioChannel Play(AudioClipId clip, const AudioPlayParams& params) = 0;
  /// Stops now, or fades out over `fadeOutSeconds` of real time and then stops.
  virtual void Stop(AudioChannel channel, float fadeOutSeconds = 0.0f) = 0;
  virtual void Pause(AudioChannel channel) = 0;
  virtual void Resume(AudioChannel channel) = 0;
  virtual void SetVolume(AudioChannel channel, float volume) = 0;
  virtual void SetPitch(AudioChannel channel, float pitch) = 0;
  virtual void SetPosition(AudioChannel channel, const Vector3& position) = 0;
  /// True while the channel plays or is paused; false once it ended or was stopped.
  virtual bool IsPlaying(AudioChannel channel) const = 0;
  virtual void SetListener(const Vector3& /*position*/, const Vector3& /*forward*/, const Vector3& /*up*/) {}
};

/// Plays nothing, but keeps what would be playing: tests and headless runs read it back.
/// A non-looping channel ends when its clip length (known for wav files) has passed in real time.
class NullAudioBackend : public AudioBackend {
 public:
  struct Channel {
    AudioClipId clip = 0;
    AudioPlayParams params;
    float elapsed = 0.0f;    // seconds played
    float fadeOut = 0.0f;    // seconds left of a fade-out, when fading
    bool fadingOut = false;
    bool paused = false;
  };

  AudioClipId LoadClip(const std::string& name, const std::vector<uint8_t>& bytes) override;
  AudioClipId LoadStream(const std::string& name, const std::vector<uint8_t>& bytes) override;
  void UnloadClip(AudioClipId clip) override;
  float ClipLength(AudioClipId clip) const override;
  AudioChannel Play(AudioClipId clip, const AudioPlayParams& params) override;
  void Stop(AudioChannel channel, float fadeOutSeconds = 0.0f) override;
  void Pause(AudioChannel channel) override;
  void Resume(AudioChannel channel) override;
  void SetVolume(AudioChannel channel, float volume) override;
  void SetPitch(AudioChannel channel, float pitch) override;
  void SetPosition(AudioChannel channel, const Vector3& position) override;
  bool IsPlaying(AudioChannel channel) const override;
  void SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) override;

  /// Whether the clip was loaded as a stream (LoadStream).
  bool IsStream(AudioClipId clip) const;
  /// Moves playback on by real seconds (called each frame when installed as a world system).
  void Advance(float seconds);
  void BeginFrame(World& world) override;

  /// Overrides a clip's length (tests); 0 = plays until stopped.
  void SetClipLength(AudioClipId clip, float seconds);
  /// The channel's state, or null once it ended.
  const Channel* GetChannel(AudioChannel channel) const;
  const std::map<AudioChannel, Channel>& Channels() const { return m_Channels; }
  /// Name given at LoadClip; empty for unknown ids.
  std::string ClipName(AudioClipId clip) const;
  int ClipCount() const { return static_cast<int>(m_Clips.size()); }
  /// Number of Play calls that returned a channel.
  int PlayCount() const { return m_PlayCount; }
  const Vector3& ListenerPosition() const { return m_ListenerPosition; }

  /// Length of a RIFF/WAVE file in seconds from its header; 0 when the bytes are not a wav file.
  static float WavLength(const std::vector<uint8_t>& bytes);

 private:
  struct Clip {
    std::string name;
    float length = 0.0f;
    bool stream = false;
  };
  std::map<AudioClipId, Clip> m_Clips;
  std::map<AudioChannel, Channel> m_Channels;
  AudioClipId m_NextClip = 1;
  AudioChannel m_NextChannel = 1;
  int m_PlayCount = 0;
  Vector3 m_ListenerPosition{0.0f};
};

}  // namespace engine
