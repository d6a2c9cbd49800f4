/*
 * Turns play requests into sounds on a fixed number of agents per group. A request that passes the
 * first checks waits in m_Loading under its serial id, and leaves it when it is started, fails or
 * is cancelled. StartPlaying then picks an agent, copies the request into it and opens a back-end
 * channel; from there the control methods find the sound through the agent's serial id. Update
 * starts requests whose clip was already cached, frees agents whose channel has ended and advances
 * fades, so fades and delayed stops or pauses depend on it running every frame.
 */
#include "framework/sound/sound_component.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/base/named_groups.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;


// A value outside the listed codes leaves the switch and also yields "Unknown".
const char* PlaySoundErrorCodeName(PlaySoundErrorCode code) {
  switch (code) {
    case PlaySoundErrorCode::Unknown: return "Unknown";
    case PlaySoundErrorCode::SoundGroupNotExist: return "SoundGroupNotExist";
    case PlaySoundErrorCode::SoundGroupHasNoAgent: return "SoundGroupHasNoAgent";
    case PlaySoundErrorCode::LoadAssetFailure: return "LoadAssetFailure";
    case PlaySoundErrorCode::IgnoredDueToLowPriority: return "IgnoredDueToLowPriority";
    case PlaySoundErrorCode::SetSoundAssetFailure: return "SetSoundAssetFailure";
  }
  return "Unknown";
}

// ---------------------------------------------------------------- agents and groups

float SoundAgent::EffectiveVolume() const {
  // An agent without a group is silent. Otherwise the three factors multiply: group volume 0.5,
  // agent volume 0.8 and a fade at 0.5 give 0.2.
  if (!m_Group || m_Group->Mute() || m_Mute) return 0.0f;
  return std::clamp(m_Group->Volume() * m_Volume * m_Fade, 0.0f, 1.0f);
}

// Muting only changes the volume sent to the back-end. The sounds keep running, so unmuting brings
// them back at their current position, not from the start.
void SoundGroup::SetMute(bool mute) {
  m_Mute = mute;
  ApplyVolumes();
}

void SoundGroup::SetVolume(float volume) {
  m_Volume = std::clamp(volume, 0.0f, 1.0f);
  ApplyVolumes();
}

// Pushes the group's new level to its busy agents. Update resends volumes only for agents that are
// fading, so without this call a steady sound would keep its old level.
void SoundGroup::ApplyVolumes() {
  if (!m_Owner) return;
  for (auto& a : m_Agents)
    if (a->m_SerialId) m_Owner->ApplyVolume(*a);
}

int SoundGroup::PlayingCount() const {
  int n = 0;
  for (auto& a : m_Agents)
    if (a->m_SerialId) ++n;
  return n;
}

// Goes through StopSound, so the rules for fades and paused sounds apply here too. Stopping resets
// an agent but never removes it from m_Agents, which keeps this loop valid.
void SoundGroup::StopAllLoadedSounds(float fadeOutSeconds) {
  if (!m_Owner) return;
  for (auto& a : m_Agents)
    if (a->m_SerialId) m_Owner->StopSound(a->m_SerialId, fadeOutSeconds);
}

// ---------------------------------------------------------------- component

SoundComponent::SoundComponent() = default;
SoundComponent::~SoundComponent() = default;

// Without a world both clocks read 0, so a request can still be stamped.
double SoundComponent::ClockNow() const { return GetWorld() ? GetWorld()->GetClock().Now() : 0.0; }
int64_t SoundComponent::FrameNow() const { return GetWorld() ? GetWorld()->GetTime().frameCount : 0; }

// Groups already present are kept. An entry that AddSoundGroup rejects is skipped whole, so a
// second entry with the same name can't change the streamed flag or clip limit of the first.
void SoundComponent::Deserialize(const nlohmann::json& data) {
  if (!data.contains("groups") || !data["groups"].is_array()) return;
  for (const auto& g : data["groups"]) {
    const std::string name = engine::json::String(g, "name");
    if (AddSoundGroup(name, engine::json::Int(g, "agentCount", 1),
                      engine::json::Bool(g, "avoidBeingReplacedBySamePriority", false),
                      engine::json::Bool(g, "mute", false), engine::json::Float(g, "volume", 1.0f))) {
      SoundGroup* group = GetSoundGroup(name);
      group->SetStreamed(engine::json::Bool(g, "streamed", false));
      group->SetSameClipLimit(engine::json::Int(g, "sameClipLimit", 0));
    }
  }
}

// Looks for the world's back-end on each call until one is found, then keeps that pointer without
// owning it. The fallback is created once, so its message is logged once, and the result is never
// null.
engine::AudioBackend* SoundComponent::Backend() {
  if (!m_Backend && GetWorld()) m_Backend = GetWorld()->GetSystem<engine::AudioBackend>();
  if (!m_Backend) {
    if (!m_FallbackBackend) {
      m_FallbackBackend = std::make_unique<engine::NullAudioBackend>();
      Log::Info("No audio back-end is installed: sounds are tracked but not heard.");
    }
    return m_FallbackBackend.get();
  }
  return m_Backend;
}

bool SoundComponent::AddSoundGroup(const std::string& soundGroupName, int soundAgentCount,
                                   bool avoidBeingReplacedBySamePriority, bool soundGroupMute, float soundGroupVolume) {
  if (soundGroupName.empty()) {
    Log::Error("Sound group name is invalid.");
    return false;
  }
  if (HasSoundGroup(soundGroupName)) {
    Log::Warning("Sound group '{0}' already exists.", soundGroupName);
    return false;
  }
  if (soundAgentCount < 1) {
    Log::Error("Sound group '{0}' needs at least one agent.", soundGroupName);
    return false;
  }
  auto group = std::make_unique<SoundGroup>();
  group->m_Owner = this;
  group->m_Name = soundGroupName;
  group->m_AvoidSamePriority = avoidBeingReplacedBySamePriority;
  group->m_Mute = soundGroupMute;
  group->m_Volume = std::clamp(soundGroupVolume, 0.0f, 1.0f);
  for (int i = 0; i < soundAgentCount; ++i) {
    auto agent = std::make_unique<SoundAgent>();
    // A raw pointer is enough: the group lives on the heap behind a unique_ptr, so its address
    // stays the same when m_Groups grows.
    agent->m_Group = group.get();
    group->m_Agents.push_back(std::move(agent));
  }
  m_Groups.push_back(std::move(group));
  return true;
}

SoundGroup* SoundComponent::GetSoundGroup(const std::string& soundGroupName) const {
  return FindNamedGroup(m_Groups, soundGroupName);
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const { return AllGroups(m_Groups); }

std::vector<int> SoundComponent::GetAllLoadingSoundSerialIds() const {
  std::vector<int> out;
  for (auto& [id, p] : m_Loading) out.push_back(id);
  // m_Loading is unordered; sorting by serial id gives the order in which the requests were made.
  std::sort(out.begin(), out.end());
  return out;
}

SoundAgent* SoundComponent::FindAgent(int serialId) const {
  // Serial id 0 marks a free agent, so without this check a lookup of 0 would return an idle one.
  if (serialId == 0) return nullptr;
  for (auto& g : m_Groups)
    for (auto& a : g->m_Agents)
      if (a->m_SerialId == serialId) return a.get();
  return nullptr;
}

void SoundComponent::SetListener(engine::GameObject* listener) {
  m_Listener = engine::Weak(listener);
}

// ---------------------------------------------------------------- play

void SoundComponent::Fail(const Pending& p, PlaySoundErrorCode code, const std::string& error) {
  // Callers pass a request that was never put in m_Loading or has just been taken out of it, so a
  // listener that asks IsLoadingSound for this id gets false.
  Log::Warning("Play sound '{0}' failure ({1}): {2}", p.assetName, PlaySoundErrorCodeName(code), error);
  RaiseEvent(this, std::make_shared<PlaySoundFailureEventArgs>(p.serialId, p.assetName, p.groupName, p.params, code,
                                                               error, p.userData));
}

int SoundComponent::PlaySound(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                              const PlaySoundParams& params, engine::GameObject* bindingObject, std::any userData) {
  // The separate priority argument orders loading and the start of waiting requests. Which agent
  // may be replaced is decided by params.priority instead, so the two can differ.
  Pending p;
  p.assetName = soundAssetName;
  p.groupName = soundGroupName;
  p.priority = priority;
  p.params = params;
  p.binding = engine::Weak(bindingObject);
  p.userData = std::move(userData);
  return Request(std::move(p));
}

int SoundComponent::PlaySoundAt(const std::string& soundAssetName, const std::string& soundGroupName, int priority,
                                const PlaySoundParams& params, const engine::Vector3& worldPosition,
                                std::any userData) {
  Pending p;
  p.assetName = soundAssetName;
  p.groupName = soundGroupName;
  p.priority = priority;
  p.params = params;
  p.hasPosition = true;
  p.position = worldPosition;
  p.userData = std::move(userData);
  return Request(std::move(p));
}

// Gives out the serial id before any check, so a rejected request has an id of its own too. In
// that case the failure event is raised before the caller has received the id.
int SoundComponent::Request(Pending p) {
  p.serialId = ++m_Serial;
  p.frame = FrameNow();
  p.startTime = ClockNow();
  if (!HasSoundGroup(p.groupName)) {
    Fail(p, PlaySoundErrorCode::SoundGroupNotExist, "Sound group '" + p.groupName + "' is not exist.");
    return p.serialId;
  }
  if (p.assetName.empty()) {
    Fail(p, PlaySoundErrorCode::LoadAssetFailure, "Sound asset name is invalid.");
    return p.serialId;
  }
  // These are copied first because p is moved into m_Loading below and can't be read afterwards.
  const int serialId = p.serialId;
  const std::string asset = p.assetName;
  const int priority = p.priority;
  const bool streamed = GetSoundGroup(p.groupName)->Streamed();
  p.ready = ClipsOf(p.groupName).Contains(asset);
  const bool ready = p.ready;
  // The entry must exist before the clip is requested, since the load callback looks it up by
  // serial id and does nothing when it is missing. A request whose clip is cached just waits here
  // for Update.
  m_Loading.emplace(serialId, std::move(p));
  if (!ready) RequestClip(serialId, asset, priority, streamed);
  return serialId;
}

// Streamed groups have a cache of their own because their clips are made by LoadStream, not
// LoadClip. An unknown group falls back to m_Clips; StartPlaying checks for the group itself
// before it uses the result.
AssetCache<engine::AudioClipId>& SoundComponent::ClipsOf(const std::string& groupName) {
  const SoundGroup* group = GetSoundGroup(groupName);
  return group && group->Streamed() ? m_Streams : m_Clips;
}

void SoundComponent::RequestClip(int serialId, const std::string& assetName, int priority, bool streamed) {
  (streamed ? m_Streams : m_Clips).Request(assetName, priority, this,
                  [this, serialId](const engine::AudioClipId* clip, AssetLoadError error, const std::string& message) {
                    auto it = m_Loading.find(serialId);
                    if (it == m_Loading.end()) return;  // stopped while loading
                    // The entry is taken out before the sound starts or fails, so from here on the
                    // request no longer counts as loading. A clip that had to be loaded starts
                    // right in this callback and does not wait for Update.
                    Pending p = std::move(it->second);
                    m_Loading.erase(it);
                    if (clip) StartPlaying(p);
                    // A decode failure is the asset's fault, a read failure the load's.
                    else Fail(p, error == AssetLoadError::DecodeFailed ? PlaySoundErrorCode::SetSoundAssetFailure
                                                                       : PlaySoundErrorCode::LoadAssetFailure, message);
                  });
}

// Both caches call this through the lambdas they are built with, each passing its own streamed
// flag. A clip id that tests false counts as a decode failure.
std::optional<engine::AudioClipId> SoundComponent::DecodeClip(const Asset& asset, bool streamed, std::string& error) {
  engine::AudioClipId clip =
      streamed ? Backend()->LoadStream(asset.Name(), asset.Bytes()) : Backend()->LoadClip(asset.Name(), asset.Bytes());
  if (clip) return clip;
  error = "Can not decode sound asset '" + asset.Name() + "'.";
  return std::nullopt;
}

// Expects a request already removed from m_Loading. It ends in exactly one success event or one
// failure event.
void SoundComponent::StartPlaying(Pending& p) {
  SoundGroup* group = GetSoundGroup(p.groupName);
  const engine::AudioClipId* clip = ClipsOf(p.groupName).Find(p.assetName);
  if (!group) {
    Fail(p, PlaySoundErrorCode::SoundGroupNotExist, "Sound group '" + p.groupName + "' is not exist.");
    return;
  }
  if (!clip) {
    Fail(p, PlaySoundErrorCode::LoadAssetFailure, "Sound asset '" + p.assetName + "' is not loaded.");
    return;
  }
  engine::AudioBackend* backend = Backend();

  // Past the group's cap on copies of this clip, the oldest copy gives up its agent; else a free
  // agent; else one fading out to stop; else the lowest priority (oldest first) that may be replaced.
  SoundAgent* chosen = nullptr;
  // Copies already fading out to stop don't count towards the limit. With a limit of 2 and copies
  // of start order 5 and 9 playing, a third request takes over the agent of copy 5. A limit of 0
  // turns the check off.
  if (group->SameClipLimit() > 0) {
    SoundAgent* oldest = nullptr;
    int copies = 0;
    for (auto& a : group->m_Agents) {
      if (!a->m_SerialId || a->m_AssetName != p.assetName || a->m_FadeEnd == SoundAgent::FadeEnd::Stop) continue;
      ++copies;
      if (!oldest || a->m_StartOrder < oldest->m_StartOrder) oldest = a.get();
    }
    if (copies >= group->SameClipLimit() && oldest) {
      // Cut short over a few milliseconds on its own device channel (a hard stop clicks).
      if (oldest->m_Channel) backend->Stop(oldest->m_Channel, SoundGroup::kSameClipFadeOutSeconds);
      // The agent lets go of its channel without stopping it, because an immediate stop would cut
      // off the short fade just requested. Its serial id is now 0, so the later reset before reuse
      // is skipped.
      ResetAgent(*oldest, false);
      chosen = oldest;
    }
  }
  if (!chosen)
    for (auto& a : group->m_Agents)
    if (!a->m_SerialId) {
      chosen = a.get();
      break;
    }
  if (!chosen)
    for (auto& a : group->m_Agents)
      if (a->m_FadeEnd == SoundAgent::FadeEnd::Stop) {
        chosen = a.get();
        break;
      }
  if (!chosen) {
    // Paused sounds compete here like playing ones. With priorities 5, 3, 3 and start orders 1, 2,
    // 3, the candidate is the agent of order 2. A new sound of priority 4 replaces it, one of
    // priority 3 does so only if the group allows equal priorities to be replaced, and one of
    // priority 2 is refused.
    SoundAgent* lowest = nullptr;
    for (auto& a : group->m_Agents)
      if (!lowest || a->m_Priority < lowest->m_Priority ||
          (a->m_Priority == lowest->m_Priority && a->m_StartOrder < lowest->m_StartOrder))
        lowest = a.get();
    const int newPriority = p.params.priority;
    if (lowest && (lowest->m_Priority < newPriority ||
                   (lowest->m_Priority == newPriority && !group->AvoidBeingReplacedBySamePriority())))
      chosen = lowest;
  }
  if (!chosen) {
    Fail(p, PlaySoundErrorCode::IgnoredDueToLowPriority,
         "Every agent of sound group '" + p.groupName + "' plays a sound of higher priority.");
    return;
  }
  // Reached with a busy agent when it is fading out to stop or is being replaced. Its old channel
  // has to be stopped now, because the agent is about to forget it.
  if (chosen->m_SerialId) ResetAgent(*chosen, true);

  SoundAgent& a = *chosen;
  a.m_SerialId = p.serialId;
  a.m_AssetName = p.assetName;
  a.m_Priority = p.params.priority;
  a.m_Mute = p.params.muteInSoundGroup;
  a.m_Volume = std::clamp(p.params.volumeInSoundGroup, 0.0f, 1.0f);
  a.m_Loop = p.params.loop;
  a.m_Paused = false;
  a.m_StartOrder = ++m_StartOrder;
  a.m_Binding = p.binding;
  a.m_Position = p.hasPosition ? p.position : engine::Vector3(0.0f);
  // A live bound object overrides the position set above. If it no longer exists when the clip is
  // ready, the sound plays where the line above put it.
  if (a.m_Binding) a.m_Position = a.m_Binding->GetTransform().Position();
  a.m_Fade = 1.0f;
  a.m_FadeEnd = SoundAgent::FadeEnd::None;
  a.m_FadeDuration = 0.0f;
  if (p.params.fadeInSeconds > 0.0f) {
    // StartFade begins at the current m_Fade, so this has to be 0 first. The channel is then
    // opened at volume 0 and Update raises it.
    a.m_Fade = 0.0f;
    StartFade(a, 1.0f, p.params.fadeInSeconds, 0);
  }

  engine::AudioPlayParams play;
  play.loop = a.m_Loop;
  play.volume = a.EffectiveVolume();
  play.pitch = p.params.pitch;
  play.spatialBlend = std::clamp(p.params.spatialBlend, 0.0f, 1.0f);
  play.position = a.m_Position;
  play.maxDistance = p.params.maxDistance;
  play.startTime = std::max(0.0f, p.params.time);
  a.m_Channel = backend->Play(*clip, play);
  // No channel was opened, so there is nothing to stop; the reset only frees the agent again.
  if (!a.m_Channel) {
    ResetAgent(a, false);
    Fail(p, PlaySoundErrorCode::SetSoundAssetFailure, "The audio device can not play '" + p.assetName + "'.");
    return;
  }
  // This is the time from the request to the start, not the length of the clip: requested at 10.0
  // and started at 10.25 gives 0.25.
  float duration = static_cast<float>(ClockNow() - p.startTime);
  RaiseEvent(this, std::make_shared<PlaySoundSuccessEventArgs>(p.serialId, p.assetName, p.groupName, duration, p.userData));
}

// ---------------------------------------------------------------- control

void SoundComponent::ResetAgent(SoundAgent& agent, bool stopChannel) {
  // Pass false for stopChannel when the channel has ended, was never opened or is still fading out
  // on its own. The fields not reset here, such as volume and loop, are overwritten by
  // StartPlaying before the agent is used again.
  if (stopChannel && agent.m_Channel) Backend()->Stop(agent.m_Channel, 0.0f);
  agent.m_SerialId = 0;
  agent.m_Channel = 0;
  agent.m_AssetName.clear();
  agent.m_Priority = 0;
  agent.m_Paused = false;
  agent.m_Fade = 1.0f;
  agent.m_FadeEnd = SoundAgent::FadeEnd::None;
  agent.m_FadeDuration = 0.0f;
  agent.m_Binding = {};
}

void SoundComponent::ApplyVolume(SoundAgent& agent) {
  if (agent.m_Channel) Backend()->SetVolume(agent.m_Channel, agent.EffectiveVolume());
}

// Starts from the current level, so turning a fade around halfway causes no jump. Nothing is sent
// to the back-end here; Update does that as the fade advances. fadeEnd is a SoundAgent::FadeEnd
// passed as an int.
void SoundComponent::StartFade(SoundAgent& agent, float to, float seconds, int fadeEnd) {
  agent.m_FadeFrom = agent.m_Fade;
  agent.m_FadeTo = to;
  agent.m_FadeDuration = seconds;
  agent.m_FadeElapsed = 0.0f;
  agent.m_FadeEnd = static_cast<SoundAgent::FadeEnd>(fadeEnd);
}

bool SoundComponent::StopSound(int serialId, float fadeOutSeconds) {
  if (auto it = m_Loading.find(serialId); it != m_Loading.end()) {
    // Erasing the entry is the whole cancellation: a load callback that arrives later finds
    // nothing and returns. No event is raised.
    m_Loading.erase(it);
    return true;
  }
  SoundAgent* agent = FindAgent(serialId);
  if (!agent) return false;
  // During the fade the agent keeps its serial id, so the sound still counts as playing until
  // Update finishes it. A paused sound is stopped at once.
  if (fadeOutSeconds > 0.0f && !agent->m_Paused) {
    StartFade(*agent, 0.0f, fadeOutSeconds, static_cast<int>(SoundAgent::FadeEnd::Stop));
    return true;
  }
  ResetAgent(*agent, true);
  return true;
}

void SoundComponent::StopAllLoadedSounds(float fadeOutSeconds) {
  for (auto& g : m_Groups) g->StopAllLoadedSounds(fadeOutSeconds);
}

void SoundComponent::StopAllLoadingSounds() { m_Loading.clear(); }

bool SoundComponent::PauseSound(int serialId, float fadeOutSeconds) {
  SoundAgent* agent = FindAgent(serialId);
  // A sound that is fading out to stop can't be paused, because a pause would replace the pending
  // stop and keep the sound alive.
  if (!agent || agent->m_Paused || agent->m_FadeEnd == SoundAgent::FadeEnd::Stop) return false;
  if (fadeOutSeconds > 0.0f) {
    // m_Paused stays false until Update completes the fade. Until then ResumeSound recognises the
    // state by FadeEnd::Pause.
    StartFade(*agent, 0.0f, fadeOutSeconds, static_cast<int>(SoundAgent::FadeEnd::Pause));
    return true;
  }
  agent->m_Paused = true;
  agent->m_FadeEnd = SoundAgent::FadeEnd::None;
  agent->m_FadeDuration = 0.0f;
  Backend()->Pause(agent->m_Channel);
  return true;
}

bool SoundComponent::ResumeSound(int serialId, float fadeInSeconds) {
  SoundAgent* agent = FindAgent(serialId);
  if (!agent) return false;
  if (agent->m_FadeEnd == SoundAgent::FadeEnd::Pause) {
    // Pausing was still fading: turn it around.
    StartFade(*agent, 1.0f, std::max(fadeInSeconds, 0.0f), 0);
    // With no fade-in the level jumps straight to full. This must come after StartFade, which
    // records the old m_Fade as its starting point. The channel was never paused, so no Resume
    // call is needed.
    if (fadeInSeconds <= 0.0f) agent->m_Fade = 1.0f;
    ApplyVolume(*agent);
    return true;
  }
  if (!agent->m_Paused) return false;
  agent->m_Paused = false;
  if (fadeInSeconds > 0.0f) {
    agent->m_Fade = 0.0f;
    StartFade(*agent, 1.0f, fadeInSeconds, 0);
  } else {
    agent->m_Fade = 1.0f;
  }
  // The volume is set before the channel resumes; otherwise it could be heard for a moment at the
  // level it was paused with.
  ApplyVolume(*agent);
  Backend()->Resume(agent->m_Channel);
  return true;
}

// ---------------------------------------------------------------- frame

void SoundComponent::Update() {
  engine::AudioBackend* backend = Backend();
  const int64_t frame = FrameNow();
  const float realDelta = GetWorld()->GetTime().unscaledDeltaTime;
  // The built-in back-end is advanced from here, with unscaled time like the fades, and only while
  // it is the one in use.
  if (m_FallbackBackend && backend == m_FallbackBackend.get()) m_FallbackBackend->Advance(realDelta);

  // Ids are collected first because StartPlaying needs the entries erased, which would disturb a
  // loop over m_Loading. A request becomes due in a later frame than the one it was made in, so
  // the caller has the serial id before the sound starts.
  std::vector<int> due;
  for (auto& [id, p] : m_Loading)
    if (p.ready && p.frame < frame) due.push_back(id);
  if (!due.empty()) {
    // Higher request priority goes first, then the older request: ids 4, 5 and 6 with priorities
    // 0, 10 and 10 start as 5, 6, 4. This matters when there are fewer free agents than requests.
    std::sort(due.begin(), due.end(), [&](int a, int b) {
      int pa = m_Loading[a].priority, pb = m_Loading[b].priority;
      return pa != pb ? pa > pb : a < b;
    });
    for (int id : due) {
      // Looked up again so that a request which has left m_Loading since the list was built is
      // skipped.
      auto it = m_Loading.find(id);
      if (it == m_Loading.end()) continue;
      Pending p = std::move(it->second);
      m_Loading.erase(it);
      StartPlaying(p);
    }
  }

  if (m_Listener) {
    const engine::Transform& t = m_Listener->GetTransform();
    backend->SetListener(t.Position(), t.Forward(), t.Up());
  }

  for (auto& g : m_Groups) {
    for (auto& ap : g->m_Agents) {
      SoundAgent& a = *ap;
      if (!a.m_SerialId) continue;
      if (!backend->IsPlaying(a.m_Channel)) {
        ResetAgent(a, false);  // it ended
        continue;
      }
      if (a.m_Binding) {
        engine::Vector3 pos = a.m_Binding->GetTransform().Position();
        // The back-end is told only about real movement. Once the bound object is gone, the sound
        // stays at its last known position.
        if (pos != a.m_Position) {
          a.m_Position = pos;
          backend->SetPosition(a.m_Channel, pos);
        }
      }
      // The second test lets a fade without a duration still carry out its stop or pause; t is
      // then 1 at once.
      if (a.m_FadeDuration > 0.0f || a.m_FadeEnd != SoundAgent::FadeEnd::None) {
        a.m_FadeElapsed += realDelta;
        float t = a.m_FadeDuration > 0.0f ? std::min(1.0f, a.m_FadeElapsed / a.m_FadeDuration) : 1.0f;
        // Fading from 1 to 0 over 2 seconds, 0.5 seconds in: t is 0.25 and the level 0.75.
        a.m_Fade = a.m_FadeFrom + (a.m_FadeTo - a.m_FadeFrom) * t;
        ApplyVolume(a);
        if (t >= 1.0f) {
          // Saved before the fade state is cleared, since it decides below whether the sound is
          // stopped, paused or left playing.
          auto end = a.m_FadeEnd;
          a.m_FadeDuration = 0.0f;
          a.m_FadeEnd = SoundAgent::FadeEnd::None;
          if (end == SoundAgent::FadeEnd::Stop) {
            ResetAgent(a, true);
          } else if (end == SoundAgent::FadeEnd::Pause) {
            a.m_Paused = true;
            backend->Pause(a.m_Channel);
          }
        }
      }
    }
  }
}

// Channels are stopped before the clips they play are unloaded, and the clips are unloaded before
// the caches that hold their ids are cleared. Emptying m_Loading makes any late load callback
// return without doing anything.
void SoundComponent::OnDestroy() {
  engine::AudioBackend* backend = Backend();
  for (auto& g : m_Groups)
    for (auto& a : g->m_Agents)
      if (a->m_SerialId) ResetAgent(*a, true);
  for (auto& [name, clip] : m_Clips.Values()) backend->UnloadClip(clip);
  for (auto& [name, clip] : m_Streams.Values()) backend->UnloadClip(clip);
  m_Clips.Clear();
  m_Streams.Clear();
  m_Loading.clear();
  ServiceComponent::OnDestroy();
}

}  // namespace framework
