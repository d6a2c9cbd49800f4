/*
 * Simulates playback by bookkeeping alone, without opening a device. Loading a clip stores its
 * name and the length read from its wav header, Play adds an entry to the channel map, and
 * Advance, run from BeginFrame, moves the entries forward and erases those that end. Being in that
 * map is what counts as playing, so a setter called with an ended handle finds nothing and changes
 * nothing. Clip and channel ids come from counters that only go up, so an old handle does not
 * match a later sound.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Each byte is widened to 32 bits unsigned before its shift, so a high top byte can not land in a
// sign bit. The bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

float NullAudioBackend::WavLength(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return 0.0f;
  uint32_t byteRate = 0;
  size_t pos = 12;
  // The loop needs a full 8-byte chunk header in the data, which also keeps the subtraction for
  // the data chunk below from wrapping under zero.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= bytes.size()) {
      byteRate = Le32(chunk + 8 + 8);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The byte rate comes from the "fmt " chunk, so a data chunk that precedes it yields an
      // unknown length instead of a division by zero.
      if (byteRate == 0) return 0.0f;
      // A truncated file plays what it holds.
      size_t available = std::min<size_t>(size, bytes.size() - pos - 8);
      // 88200 bytes of samples at 176400 bytes per second give 0.5 seconds.
      return static_cast<float>(static_cast<double>(available) / byteRate);
    }
    // Chunks are padded to an even size, and the pad byte is not counted in the size field: a
    // chunk of size 5 moves the position by 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(size) + (size & 1u);
  }
  return 0.0f;
}

AudioClipId NullAudioBackend::LoadClip(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    Log::Error("Can not decode audio clip '{0}': the data is empty.", name);
    return 0;
  }
  AudioClipId id = m_NextClip++;
  m_Clips[id] = Clip{name, WavLength(bytes), false};
  return id;
}

AudioClipId NullAudioBackend::LoadStream(const std::string& name, const std::vector<uint8_t>& bytes) {
  AudioClipId id = LoadClip(name, bytes);
  // Id 0 must not reach the index operator, which would create an entry for the invalid id.
  if (id) m_Clips[id].stream = true;
  return id;
}

bool NullAudioBackend::IsStream(AudioClipId clip) const {
  auto it = m_Clips.find(clip);
  return it != m_Clips.end() && it->second.stream;
}

void NullAudioBackend::UnloadClip(AudioClipId clip) {
  m_Clips.erase(clip);
  // Channels of the clip go with it, so every channel left in the map refers to a loaded clip.
  for (auto it = m_Channels.begin(); it != m_Channels.end();) {
    if (it->second.clip == clip) it = m_Channels.erase(it);
    else ++it;
  }
}

float NullAudioBackend::ClipLength(AudioClipId clip) const {
  auto it = m_Clips.find(clip);
  return it == m_Clips.end() ? 0.0f : it->second.length;
}

void NullAudioBackend::SetClipLength(AudioClipId clip, float seconds) {
  auto it = m_Clips.find(clip);
  // Advance looks the length up on every call, so a change here also affects channels that are
  // already playing.
  if (it != m_Clips.end()) it->second.length = std::max(0.0f, seconds);
}

std::string NullAudioBackend::ClipName(AudioClipId clip) const {
  auto it = m_Clips.find(clip);
  return it == m_Clips.end() ? std::string() : it->second.name;
}

AudioChannel NullAudioBackend::Play(AudioClipId clip, const AudioPlayParams& params) {
  if (m_Clips.count(clip) == 0) return 0;
  AudioChannel id = m_NextChannel++;
  Channel c;
  c.clip = clip;
  c.params = params;
  c.params.volume = std::clamp(params.volume, 0.0f, 1.0f);
  // A start beyond the clip's length is accepted: the next Advance then ends the channel, or wraps
  // it when it loops.
  c.elapsed = std::max(0.0f, params.startTime);
  m_Channels[id] = c;
  ++m_PlayCount;
  return id;
}

void NullAudioBackend::Stop(AudioChannel channel, float fadeOutSeconds) {
  auto it = m_Channels.find(channel);
  if (it == m_Channels.end()) return;
  if (fadeOutSeconds <= 0.0f) {
    m_Channels.erase(it);
    return;
  }
  it->second.fadingOut = true;
  it->second.fadeOut = fadeOutSeconds;
}

void NullAudioBackend::Pause(AudioChannel channel) {
  if (auto it = m_Channels.find(channel); it != m_Channels.end()) it->second.paused = true;
}

void NullAudioBackend::Resume(AudioChannel channel) {
  if (auto it = m_Channels.find(channel); it != m_Channels.end()) it->second.paused = false;
}

void NullAudioBackend::SetVolume(AudioChannel channel, float volume) {
  if (auto it = m_Channels.find(channel); it != m_Channels.end()) it->second.params.volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudioBackend::SetPitch(AudioChannel channel, float pitch) {
  if (auto it = m_Channels.find(channel); it != m_Channels.end()) it->second.params.pitch = pitch;
}

void NullAudioBackend::SetPosition(AudioChannel channel, const Vector3& position) {
  if (auto it = m_Channels.find(channel); it != m_Channels.end()) it->second.params.position = position;
}

bool NullAudioBackend::IsPlaying(AudioChannel channel) const { return m_Channels.count(channel) > 0; }

void NullAudioBackend::SetListener(const Vector3& position, const Vector3&, const Vector3&) {
  m_ListenerPosition = position;
}

// The pointer stays valid while other channels come and go, since map entries do not move, but not
// past the erasure of this one.
const NullAudioBackend::Channel* NullAudioBackend::GetChannel(AudioChannel channel) const {
  auto it = m_Channels.find(channel);
  return it == m_Channels.end() ? nullptr : &it->second;
}

void NullAudioBackend::Advance(float seconds) {
  if (seconds <= 0.0f) return;
  for (auto it = m_Channels.begin(); it != m_Channels.end();) {
    Channel& c = it->second;
    bool ended = false;
    // The fade runs on while the channel is paused, so a paused sound that was told to stop still
    // goes away.
    if (c.fadingOut) {
      c.fadeOut -= seconds;
      ended = c.fadeOut <= 0.0f;
    }
    if (!c.paused && !ended) {
      // A negative pitch holds the position instead of playing backwards.
      c.elapsed += seconds * std::max(0.0f, c.params.pitch);
      float length = ClipLength(c.clip);
      if (length > 0.0f && c.elapsed >= length) {
        // The overshoot is kept when looping: with a length of 2 s, 1.9 s played and a step of 0.3
        // s, the position becomes 0.2 s.
        if (c.params.loop) c.elapsed = std::fmod(c.elapsed, length);
        else ended = true;
      }
    }
    if (ended) it = m_Channels.erase(it);
    else ++it;
  }
}

void NullAudioBackend::BeginFrame(World& world) { Advance(world.GetTime().unscaledDeltaTime); }

}  // namespace engine
