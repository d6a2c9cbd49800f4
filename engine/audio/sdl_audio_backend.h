#pragma once
// The sound device through SDL2_mixer: clips decoded from memory (wav, mp3, ogg), one mixer channel per
// playing sound, volume, 2D panning and distance attenuation for positional sounds, fade-outs in real time,
// a master volume and mute. Works without a sound card under SDL_AUDIODRIVER=dummy.
// Streams (music) are decoded while they play from the file bytes kept in memory, on the mixer's one
// music stream: one plays at a time. A stream asked to play while another holds the music stream
// waits (it counts as playing) until that one stops or ends, then comes in over a short fade.
// SDL2_mixer is a process-wide library: only one of these can be open at a time.
// Pitch is kept but not applied (the mixer has no resampling per channel); start offsets are not supported.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"

struct Mix_Chunk;
struct SDL_RWops;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlAudioBackend final : public AudioBackend {
 public:
  struct Options {
    int frequency = 44100;
    int outputChannels = 2;
    int chunkSize = 1024;
    int mixChannels = 32;  ///< sounds that can play at once
  };

  /// Opens the audio device; nullptr (and a logged error) when that fails. The caller then falls back
  /// to NullAudioBackend.
  static std::unique_ptr<SdlAudioBackend> Open(const Options& options);
  static std::unique_ptr<SdlAudioBackend> Open() { return Open(Options{}); }
  ~SdlAudioBackend() override;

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

  /// Everything at once: 0..1 on top of each sound's volume.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return m_Master; }
  void SetMuted(bool muted);
  bool Muted() const { return m_Muted; }
  int PlayingCount() const;
  /// The voice that holds the music stream (0: none); a stream asked to play meanwhile waits.
  AudioChannel StreamOwner() const { return m_StreamOwner; }
  /// Seconds over which a waiting stream comes in once the music stream is free.
  static constexpr float kStreamHandOverSeconds = 0.5f;
  /// Decoders the mixer offers ("WAVE", "MP3", ...).
  static std::vector<std::string> Decoders();

  /// Fades, positions and finished channels, by real seconds (BeginFrame calls it with the frame's time).
  void Update(float realSeconds);
  void BeginFrame(World& world) override;

  /// Gain and stereo balance of a sound for a listener (pure arithmetic, shared with tests).
  struct Spatial {
    float gain = 1.0f;   ///< distance attenuation blended by the spatial blend
    float left = 1.0f;   ///< 0..1 per side
    float right = 1.0f;
  };
  static Spatial ComputeSpatial(const AudioPlayParams& params, const Vector3& listener, const Vector3& listenerRight);

 private:
  SdlAudioBackend() = default;
  struct Clip {
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;  ///< a stream; reads `bytes` through `stream`
    SDL_RWops* stream = nullptr;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::string name;
    float length = 0.0f;
  };
  struct Voice {
    int mixChannel = -1;
    bool stream = false;
    bool waiting = false;  ///< a stream waiting for the music stream
    AudioClipId clip = 0;
    AudioPlayParams params;
    bool paused = false;
    bool fading = false;
    float fadeLeft = 0.0f;
    float fadeTotal = 0.0f;
  };
  void Apply(Voice& v);
  Voice* Find(AudioChannel channel);
  const Voice* Find(AudioChannel channel) const;
  void Halt(AudioChannel channel);
  /// Puts a stream voice on the music stream; false (logged) when the mixer refuses it.
  bool StartStream(AudioChannel channel, Voice& v, float fadeInSeconds);
  /// Starts the first waiting stream once the music stream is free.
  void StartWaitingStream();

  std::map<AudioClipId, Clip> m_Clips;
  std::map<AudioChannel, Voice> m_Voices;
  std::vector<AudioChannel> m_Owner;  // mixer channel -> voice that owns it
  AudioChannel m_StreamOwner = 0;
  std::vector<AudioChannel> m_WaitingStreams;  // oldest first
  AudioClipId m_NextClip = 1;
  AudioChannel m_NextChannel = 1;
  int m_Frequency = 44100;
  int m_OutputChannels = 2;
  int m_BytesPerSample = 2;
  float m_Master = 1.0f;
  bool m_Muted = false;
  Vector3 m_ListenerPosition{0.0f};
  Vector3 m_ListenerRight{1.0f, 0.0f, 0.0f};
};

}  // namespace engine
