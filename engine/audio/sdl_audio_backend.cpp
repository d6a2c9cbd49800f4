/*
 * Plays clips through SDL2_mixer and maps the engine's channel handles to mixer channels or to the
 * single music stream. Play creates a voice, Apply turns the voice's settings, the listener and
 * the master level into mixer volume and panning, and Update, run each frame, advances fades,
 * reapplies levels and halts what has finished. Halt is the common way out for voices that are
 * stopped: it frees the mixer side and, for the stream owner, lets the next waiting stream in.
 * Open must succeed before anything else, and the destructor closes the library again.
 */
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// Set once Open has fully succeeded and cleared at the end of the destructor, so a failed attempt
// does not block a later one.
bool g_Open = false;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(const Options& o) {
  if (g_Open) {
    Log::Error("The audio device is already open.");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Error("Can not start SDL audio: {0}", SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(o.frequency, AUDIO_S16SYS, o.outputChannels, o.chunkSize) != 0) {
    Log::Error("Can not open the audio device: {0}", Mix_GetError());
    // Undoes the earlier start-up steps in reverse order, so the caller can fall back to another
    // back-end with SDL audio shut down again.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device's actual format is read back because LoadClip derives clip lengths from the size of
  // samples already converted to that format.
  Mix_QuerySpec(&freq, &format, &channels);
  b->m_Frequency = freq > 0 ? freq : o.frequency;
  b->m_OutputChannels = channels > 0 ? channels : o.outputChannels;
  b->m_BytesPerSample = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
  if (b->m_BytesPerSample <= 0) b->m_BytesPerSample = 2;
  // The mixer reports how many channels it really allocated, and the owner table takes its size
  // from that answer.
  int mix = Mix_AllocateChannels(std::max(1, o.mixChannels));
  b->m_Owner.assign(static_cast<size_t>(mix), 0);
  g_Open = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info("Audio device open: {0} Hz, {1} channels, {2} voices, driver {3}.", b->m_Frequency, b->m_OutputChannels,
            mix, driver ? driver : "?");
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Playback has to stop before the clips are freed, since the mixer reads their samples from its
  // audio callback.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [id, c] : m_Clips) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
    // The music goes before its stream because it still refers to the stream. The file bytes are
    // released last, when the clip map is cleared.
    if (c.music) Mix_FreeMusic(c.music);
    if (c.stream) SDL_RWclose(c.stream);
  }
  m_Clips.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Headless runs started SDL only for sound: let it free its own state too.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  g_Open = false;
}

std::vector<std::string> SdlAudioBackend::Decoders() {
  std::vector<std::string> out;
  for (int i = 0; i < Mix_GetNumChunkDecoders(); ++i) out.emplace_back(Mix_GetChunkDecoder(i));
  return out;
}

AudioClipId SdlAudioBackend::LoadClip(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    Log::Error("Can not decode audio clip '{0}': the data is empty.", name);
    return 0;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Closed here, not by the mixer: some of its error paths leave the stream open.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!chunk) {
    Log::Error("Can not decode audio clip '{0}': {1}", name, Mix_GetError());
    return 0;
  }
  Clip c;
  c.chunk = chunk;
  c.name = name;
  double frameBytes = static_cast<double>(m_OutputChannels) * m_BytesPerSample;
  // The chunk is already in the device's format, so 176400 bytes at 2 channels, 2 bytes per sample
  // and 44100 Hz make 1 second.
  c.length = static_cast<float>(chunk->alen / frameBytes / m_Frequency);
  AudioClipId id = m_NextClip++;
  m_Clips[id] = c;
  return id;
}

AudioClipId SdlAudioBackend::LoadStream(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    Log::Error("Can not decode audio clip '{0}': the data is empty.", name);
    return 0;
  }
  // The mixer reads the stream from these bytes while it plays, so they live with the clip.
  auto kept = std::make_shared<const std::vector<uint8_t>>(bytes);
  SDL_RWops* rw = SDL_RWFromConstMem(kept->data(), static_cast<int>(kept->size()));
  // Closed here, not by the mixer, as for effects: once the music is freed, or now on failure.
  Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 0) : nullptr;
  if (!music) {
    Log::Error("Can not decode audio clip '{0}': {1}", name, Mix_GetError());
    if (rw) SDL_RWclose(rw);
    return 0;
  }
  Clip c;
  c.music = music;
  c.stream = rw;
  // Moving the shared pointer hands over ownership without moving the bytes, so the address held
  // by the stream stays valid once the clip is in the map.
  c.bytes = std::move(kept);
  c.name = name;
  // The mixer gives a negative duration when it can not tell, which is stored as 0 for unknown.
  double seconds = Mix_MusicDuration(music);
  c.length = seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
  AudioClipId id = m_NextClip++;
  m_Clips[id] = std::move(c);
  return id;
}

void SdlAudioBackend::UnloadClip(AudioClipId clip) {
  auto it = m_Clips.find(clip);
  if (it == m_Clips.end()) return;
  // A chunk must not be freed while a channel plays it.
  std::vector<AudioChannel> users;
  // Handles are gathered first because Halt erases from the map being walked. Halting the stream
  // owner may start a waiting voice of this same clip, but that voice is in the list too and is
  // halted in its turn, before the music is freed.
  for (auto& [h, v] : m_Voices)
    if (v.clip == clip) users.push_back(h);
  for (AudioChannel h : users) Halt(h);
  if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
  if (it->second.music) Mix_FreeMusic(it->second.music);
  if (it->second.stream) SDL_RWclose(it->second.stream);
  m_Clips.erase(it);
}

float SdlAudioBackend::ClipLength(AudioClipId clip) const {
  auto it = m_Clips.find(clip);
  return it == m_Clips.end() ? 0.0f : it->second.length;
}

SdlAudioBackend::Voice* SdlAudioBackend::Find(AudioChannel channel) {
  auto it = m_Voices.find(channel);
  return it == m_Voices.end() ? nullptr : &it->second;
}
const SdlAudioBackend::Voice* SdlAudioBackend::Find(AudioChannel channel) const {
  auto it = m_Voices.find(channel);
  return it == m_Voices.end() ? nullptr : &it->second;
}

// Works out gain from distance and balance from direction, both scaled by the spatial blend. A
// blend of 0 returns the defaults, which are full level on both sides.
SdlAudioBackend::Spatial SdlAudioBackend::ComputeSpatial(const AudioPlayParams& p, const Vector3& listener,
                                                         const Vector3& right) {
  Spatial s;
  float blend = std::clamp(p.spatialBlend, 0.0f, 1.0f);
  if (blend <= 0.0f) return s;
  Vector3 d = p.position - listener;
  float dist = glm::length(d);
  // The falloff is linear, and a maximum distance of 0 or less turns it off. At 25 units of 100
  // the attenuation is 0.75.
  float atten = p.maxDistance > 0.0f ? std::clamp(1.0f - dist / p.maxDistance, 0.0f, 1.0f) : 1.0f;
  // The blend moves the gain from 1 towards the attenuation: 0.75 at a blend of 0.5 gives 0.875.
  s.gain = 1.0f + (atten - 1.0f) * blend;
  // A sound at the listener's own position has no direction, so it stays centred and the division
  // by zero is avoided.
  float pan = dist > 1e-4f ? glm::dot(d / dist, right) * blend : 0.0f;
  // Panning only lowers the far side and never boosts the near one. A pan of 0.5 gives left 0.5
  // and right 1.
  s.left = std::clamp(1.0f - pan, 0.0f, 1.0f);
  s.right = std::clamp(1.0f + pan, 0.0f, 1.0f);
  return s;
}

void SdlAudioBackend::Apply(Voice& v) {
  // A negative channel number means all channels to the mixer, so a voice without a channel must
  // not get through.
  if (v.mixChannel < 0 && !v.stream) return;
  Spatial s = ComputeSpatial(v.params, m_ListenerPosition, m_ListenerRight);
  float fade = v.fading && v.fadeTotal > 0.0f ? std::clamp(v.fadeLeft / v.fadeTotal, 0.0f, 1.0f) : 1.0f;
  // Muting leaves the stored volumes alone, so unmuting brings the old levels back. A volume of
  // 0.5, master 0.5, gain 1 and fade 0.5 make 0.125, or 16 on the mixer's scale of 128.
  float vol = m_Muted ? 0.0f : std::clamp(v.params.volume, 0.0f, 1.0f) * m_Master * s.gain * fade;
  if (v.stream) {
    // The music stream is flat: no panning.
    if (!v.waiting) Mix_VolumeMusic(static_cast<int>(std::lround(vol * MIX_MAX_VOLUME)));
    return;
  }
  Mix_Volume(v.mixChannel, static_cast<int>(std::lround(vol * MIX_MAX_VOLUME)));
  if (v.params.spatialBlend > 0.0f)
    Mix_SetPanning(v.mixChannel, static_cast<Uint8>(std::lround(s.left * 255.0f)),
                   static_cast<Uint8>(std::lround(s.right * 255.0f)));
}

bool SdlAudioBackend::StartStream(AudioChannel channel, Voice& v, float fadeInSeconds) {
  const Clip& c = m_Clips.at(v.clip);
  // For music the count is the number of plays, so 1 plays once. Play passes 0 to a mixer channel
  // for the same effect, as there the count is of repeats.
  const int loops = v.params.loop ? -1 : 1;
  // Cleared before Apply, which skips the volume of a waiting stream.
  v.waiting = false;
  Apply(v);  // the volume first, so it does not start loud
  int fadeMs = static_cast<int>(std::lround(fadeInSeconds * 1000.0f));
  int result = fadeMs > 0 ? Mix_FadeInMusic(c.music, loops, fadeMs) : Mix_PlayMusic(c.music, loops);
  if (result != 0) {
    Log::Warning("Can not play '{0}' on the music stream: {1}", c.name, Mix_GetError());
    return false;
  }
  m_StreamOwner = channel;
  // A voice paused while it waited takes the music stream but holds still until Resume.
  if (v.paused) Mix_PauseMusic();
  return true;
}

void SdlAudioBackend::StartWaitingStream() {
  // Goes on past voices that are gone or that the mixer refuses, until one holds the stream or the
  // queue is empty.
  while (m_StreamOwner == 0 && !m_WaitingStreams.empty()) {
    AudioChannel next = m_WaitingStreams.front();
    m_WaitingStreams.erase(m_WaitingStreams.begin());
    Voice* v = Find(next);
    if (!v) continue;
    if (!StartStream(next, *v, kStreamHandOverSeconds)) m_Voices.erase(next);
  }
}

AudioChannel SdlAudioBackend::Play(AudioClipId clip, const AudioPlayParams& params) {
  auto it = m_Clips.find(clip);
  if (it == m_Clips.end()) return 0;
  if (it->second.music) {
    AudioChannel h = m_NextChannel++;
    Voice v;
    v.stream = true;
    v.clip = clip;
    v.params = params;
    // StartStream gets the stored voice, not the local copy, so the changes it makes are kept.
    Voice& stored = m_Voices[h] = v;
    if (m_StreamOwner == 0) {
      if (!StartStream(h, stored, 0.0f)) {
        m_Voices.erase(h);
        return 0;
      }
    } else {
      stored.waiting = true;
      m_WaitingStreams.push_back(h);
    }
    return h;
  }
  // Channel -1 asks the mixer for a free one. Finding none is a normal result when many sounds
  // play, so it is logged as a warning.
  int ch = Mix_PlayChannel(-1, it->second.chunk, params.loop ? -1 : 0);
  if (ch < 0) {
    Log::Warning("No free sound channel for '{0}': {1}", it->second.name, Mix_GetError());
    return 0;
  }
  if (static_cast<size_t>(ch) >= m_Owner.size()) m_Owner.resize(static_cast<size_t>(ch) + 1, 0);
  // The channel's previous sound has ended; its handle dies with it.
  if (AudioChannel old = m_Owner[static_cast<size_t>(ch)]) m_Voices.erase(old);
  AudioChannel h = m_NextChannel++;
  Voice v;
  v.mixChannel = ch;
  v.clip = clip;
  v.params = params;
  // Starts the sound centred. Apply sets panning only for voices with a spatial blend above 0, so
  // a flat sound depends on this.
  Mix_SetPanning(ch, 255, 255);
  m_Owner[static_cast<size_t>(ch)] = h;
  auto& stored = m_Voices[h] = v;
  Apply(stored);
  return h;
}

void SdlAudioBackend::Halt(AudioChannel channel) {
  Voice* v = Find(channel);
  if (!v) return;
  if (v->stream) {
    std::erase(m_WaitingStreams, channel);
    // The voice pointer is dead from here on, so what follows uses the handle alone.
    m_Voices.erase(channel);
    if (m_StreamOwner == channel) {
      Mix_HaltMusic();
      // The owner has to be cleared before the hand-over, because StartWaitingStream does nothing
      // while the stream is held.
      m_StreamOwner = 0;
      StartWaitingStream();
    }
    return;
  }
  if (v->mixChannel >= 0) {
    Mix_HaltChannel(v->mixChannel);
    m_Owner[static_cast<size_t>(v->mixChannel)] = 0;
  }
  m_Voices.erase(channel);
}

void SdlAudioBackend::Stop(AudioChannel channel, float fadeOutSeconds) {
  Voice* v = Find(channel);
  if (!v) return;
  if (fadeOutSeconds <= 0.0f) {
    Halt(channel);
    return;
  }
  if (v->fading) {
    // A second fade never lengthens the first one.
    float left = std::min(v->fadeLeft, fadeOutSeconds);
    // The total shrinks in step with the time left, so the level does not jump. With 1 s left of 2
    // s and a new fade of 0.5 s, the total becomes 1 s and the level stays at 0.5.
    v->fadeTotal = v->fadeTotal * left / std::max(1e-6f, v->fadeLeft);
    v->fadeLeft = left;
    return;
  }
  v->fading = true;
  v->fadeLeft = v->fadeTotal = fadeOutSeconds;
}

void SdlAudioBackend::Pause(AudioChannel channel) {
  if (Voice* v = Find(channel)) {
    // For a waiting stream only the flag is kept, because pausing the music would silence the
    // stream that plays now. StartStream reads the flag later.
    v->paused = true;
    if (!v->stream) Mix_Pause(v->mixChannel);
    else if (m_StreamOwner == channel) Mix_PauseMusic();
  }
}

void SdlAudioBackend::Resume(AudioChannel channel) {
  if (Voice* v = Find(channel)) {
    v->paused = false;
    if (!v->stream) Mix_Resume(v->mixChannel);
    else if (m_StreamOwner == channel) Mix_ResumeMusic();
  }
}

void SdlAudioBackend::SetVolume(AudioChannel channel, float volume) {
  if (Voice* v = Find(channel)) {
    v->params.volume = std::clamp(volume, 0.0f, 1.0f);
    Apply(*v);
  }
}

void SdlAudioBackend::SetPitch(AudioChannel channel, float pitch) {
  if (Voice* v = Find(channel)) v->params.pitch = pitch;
}

void SdlAudioBackend::SetPosition(AudioChannel channel, const Vector3& position) {
  if (Voice* v = Find(channel)) {
    v->params.position = position;
    Apply(*v);
  }
}

bool SdlAudioBackend::IsPlaying(AudioChannel channel) const {
  const Voice* v = Find(channel);
  if (!v) return false;
  // The mixer knows only whether some music plays, not whose it is, so a waiting voice is answered
  // from its own flag.
  if (v->stream) return v->waiting || v->paused || Mix_PlayingMusic() != 0;
  if (v->mixChannel < 0) return false;
  return v->paused || Mix_Playing(v->mixChannel) != 0;
}

void SdlAudioBackend::SetListener(const Vector3& position, const Vector3& forward, const Vector3& up) {
  m_ListenerPosition = position;
  Vector3 r = glm::cross(up, forward);  // +x for up +y and forward +z
  float len = glm::length(r);
  // When up and forward are parallel or zero there is no sideways direction, and +x stands in.
  // Playing voices pick up the new listener at their next Apply, at the latest in Update.
  m_ListenerRight = len > 1e-6f ? r / len : Vector3(1, 0, 0);
}

void SdlAudioBackend::SetMasterVolume(float volume) {
  m_Master = std::clamp(volume, 0.0f, 1.0f);
  for (auto& [h, v] : m_Voices) Apply(v);
}

void SdlAudioBackend::SetMuted(bool muted) {
  m_Muted = muted;
  for (auto& [h, v] : m_Voices) Apply(v);
}

int SdlAudioBackend::PlayingCount() const {
  int n = 0;
  // Voices that have ended stay in the map until Update or a reuse of their channel removes them,
  // so the map's size would count too many.
  for (auto& [h, v] : m_Voices)
    if (IsPlaying(h)) ++n;
  return n;
}

void SdlAudioBackend::Update(float seconds) {
  // Finished voices are halted after the loop, since Halt erases from the map and may start a
  // waiting stream.
  std::vector<AudioChannel> done;
  for (auto& [h, v] : m_Voices) {
    if (v.fading) {
      // Fades count down for paused and waiting voices too, so a stop with a fade takes effect in
      // those states as well.
      v.fadeLeft -= std::max(0.0f, seconds);
      if (v.fadeLeft <= 0.0f) {
        done.push_back(h);
        continue;
      }
    }
    if (!v.paused && !IsPlaying(h)) {
      done.push_back(h);
      continue;
    }
    // Reapplied each frame so that fade progress and listener movement become audible without a
    // setter call.
    Apply(v);
  }
  for (AudioChannel h : done) Halt(h);
}

// Unscaled time keeps fades at their real length when the game's time is slowed or stopped.
void SdlAudioBackend::BeginFrame(World& world) { Update(world.GetTime().unscaledDeltaTime); }

}  // namespace engine
