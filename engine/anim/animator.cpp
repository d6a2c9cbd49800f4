/*
 * Moves play heads through clips, poses the animated objects and sends the clips' events, for a
 * small state machine and for a plain clip player. Starting playback only records what to play and
 * sets a fresh flag; the next step then shows the start pose without using up time. Later steps
 * move the head, sample the pose first and then send the events between the old and new head.
 * Handlers may replay, stop or disable the player, so its state is compared with a snapshot before
 * each event and before later changes of state. Players enter the system's list when enabled and
 * leave it when disabled.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

namespace {

// Bounds the work of one step when a long delta meets a very short looping clip.
constexpr int kMaxLoopsPerStep = 1000;

// A string is a content path and yields the shared cached clip; an object is an inline clip,
// parsed anew for its owner. Failures give null, and a state with a null clip counts as having
// length 0.
std::shared_ptr<const AnimationClip> ReadClip(const nlohmann::json& c, const std::string& owner) {
  if (c.is_string()) return AnimationClip::Load(c.get<std::string>());
  if (c.is_object()) {
    try {
      return AnimationClip::FromJson(c, owner);
    } catch (const std::exception& e) {
      Log::Error("Bad animation clip in '{0}': {1}", owner, e.what());
    }
  }
  return nullptr;
}

// The pointer leads into the clip's own event list, so the clip must outlive the pending list.
struct PendingEvent {
  double time;
  const AnimationEvent* event;
};

/// Events of `clip` whose (unwrapped, for loops) time lies in the window, in time order.
std::vector<PendingEvent> EventsIn(const AnimationClip& clip, bool loop, double from, double to, bool includeFrom) {
  std::vector<PendingEvent> out;
  if (clip.events.empty() || to < from) return out;
  // The window normally excludes its start and includes its end. Neighbouring steps share that
  // edge, so an event exactly on it fires in the earlier step only. includeFrom closes the start
  // for the first step of a run, where no earlier step could have sent it. The small margin
  // absorbs rounding.
  auto inWindow = [&](double t) { return (includeFrom ? t >= from - 1e-9 : t > from + 1e-9) && t <= to + 1e-9; };
  const double len = clip.length;
  if (!loop || len <= 0.0) {
    for (const auto& e : clip.events)
      if (inWindow(e.time)) out.push_back({e.time, &e});
    return out;
  }
  // Starts one loop early because an event at the clip's end belongs to the loop before: with
  // length 1, the event at 1.0 of loop 1 has the unwrapped time 2.0, where floor already says loop
  // 2.
  long first = static_cast<long>(std::floor(from / len)) - 1;
  long last = static_cast<long>(std::floor(to / len));
  // Drops the oldest loops and keeps the latest: for loops 0 to 5000 the scan starts at 4000.
  if (last - first > kMaxLoopsPerStep) first = last - kMaxLoopsPerStep;
  for (long k = std::max(0L, first); k <= last; ++k)
    for (const auto& e : clip.events) {
      double t = static_cast<double>(k) * len + e.time;
      if (inWindow(t)) out.push_back({t, &e});
    }
  // Being stable, the sort leaves an event at the end of one loop ahead of an event at time 0 of
  // the next, though both have the same time.
  std::stable_sort(out.begin(), out.end(), [](const PendingEvent& a, const PendingEvent& b) { return a.time < b.time; });
  return out;
}

// With length 1, time 2.25 gives 0.25 when looping and 1 when not. A looping clip at exactly its
// length shows its start pose.
float LocalTime(double t, double len, bool loop) {
  if (len <= 0.0) return 0.0f;
  if (!loop) return static_cast<float>(std::min(t, len));
  return static_cast<float>(std::fmod(t, len));
}

/// Sends `events` to `target` until `stillValid` turns false (a handler replayed or stopped the player).
template <typename F>
void Dispatch(GameObject& target, const std::vector<PendingEvent>& events, F&& stillValid) {
  for (const auto& pe : events) {
    if (!stillValid()) return;
    if (!target.SendMessage(pe.event->function, pe.event->argument))
      Log::Warning("Animation event '{0}' on '{1}' has no receiver.", pe.event->function, target.Name());
  }
}

}  // namespace

// ---------------------------------------------------------------- Animator

void Animator::AddState(State state) {
  // The first state added becomes the default unless one is already set. Adding a name again
  // replaces that state.
  if (m_DefaultState.empty()) m_DefaultState = state.name;
  std::string name = state.name;
  m_States[name] = std::move(state);
}

bool Animator::HasState(int layer, const std::string& stateName) const {
  return layer == 0 && m_States.count(stateName) > 0;
}

// Touches neither the pose nor events; m_Fresh leaves both to the next Advance.
void Animator::Enter(const std::string& state, float time) {
  m_Current = state;
  m_Time = std::max(0.0f, time);
  m_Fresh = true;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (layer != 0) {
    Log::Warning("Animator on '{0}' has only layer 0 (asked for layer {1}).", Name(), layer);
    return;
  }
  auto it = m_States.find(stateName);
  if (it == m_States.end()) {
    Log::Warning("Animator on '{0}' has no state '{1}'.", Name(), stateName);
    return;
  }
  // Half of a 2 second clip starts at 1 second. Values above 1 are kept, so a looping clip wraps
  // and any other holds its end.
  Enter(stateName, std::max(0.0f, normalizedTime) * it->second.Length());
}

// A trigger stays set until a transition uses it, ResetTrigger removes it or the animator is
// enabled again. Setting it twice counts once.
void Animator::SetTrigger(const std::string& name) { m_Triggers.insert(name); }
void Animator::ResetTrigger(const std::string& name) { m_Triggers.erase(name); }

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
  AnimatorStateInfo info;
  auto it = m_States.find(m_Current);
  if (it == m_States.end()) {
    info.normalizedTime = 1.0f;  // nothing playing counts as finished
    return info;
  }
  const State& s = it->second;
  info.name = s.name;
  info.length = s.Length();
  info.loop = s.Loops();
  // m_Time already includes the speeds, so this is progress through the clip: 3 seconds into a 2
  // second clip gives 1.5.
  if (info.length > 0.0f) info.normalizedTime = static_cast<float>(m_Time / info.length);
  else info.normalizedTime = 1.0f;
  return info;
}

void Animator::FireEvents(const State& s, double fromTime, double toTime, bool includeFrom) {
  if (!s.clip) return;
  auto events = EventsIn(*s.clip, s.Loops(), fromTime, toTime, includeFrom);
  if (events.empty()) return;
  // Copies, because a handler may change the members. m_Fresh is tested as well, since replaying
  // the same state at the same time would leave name and time equal.
  const std::string state = m_Current;
  const double time = m_Time;
  Dispatch(*GetGameObject(), events, [&] {
    return !IsDestroyed() && IsActiveAndEnabled() && m_Current == state && m_Time == time && !m_Fresh;
  });
}

// A step takes one of three ways: show the start of a freshly entered state, go on within the
// state, or cross its end into the next one.
void Animator::Advance(float delta) {
  if (m_Current.empty()) return;
  // Trigger transitions, one per step.
  for (const Transition& t : m_Transitions) {
    // Transitions are tried in the order they were added. The trigger is used up only when the
    // target state exists, and the entered state shows its start pose in this same step.
    if ((t.from == m_Current || t.from == "Any") && m_Triggers.count(t.trigger) && m_States.count(t.to)) {
      m_Triggers.erase(t.trigger);
      Enter(t.to, 0.0f);
      break;
    }
  }
  auto it = m_States.find(m_Current);
  if (it == m_States.end()) return;
  const State* s = &it->second;
  const double len = s->Length();

  if (m_Fresh) {
    m_Fresh = false;
    if (s->clip) s->clip->Sample(*GetGameObject(), LocalTime(m_Time, len, s->Loops()));
    // The window is a single point with its start included, so just the events at the starting
    // time fire.
    FireEvents(*s, m_Time, m_Time, true);
    return;
  }
  float speed = m_Speed * s->speed;
  // There is no backward play: a speed of zero or less holds the pose and fires nothing.
  if (speed <= 0.0f || delta <= 0.0f) return;
  double prev = m_Time;
  m_Time += static_cast<double>(delta) * speed;

  // The hand-over below needs a non-looping clip with a length, a known next state and a head that
  // crosses the end in this very step. In the other cases the state stays.
  if (s->Loops() || len <= 0.0 || prev >= len || m_Time < len || s->next.empty() || !m_States.count(s->next)) {
    if (s->clip) s->clip->Sample(*GetGameObject(), LocalTime(m_Time, len, s->Loops()));
    double to = s->Loops() ? m_Time : std::min(m_Time, len);
    // After a non-looping clip has ended, m_Time grows on but the clamped end no longer exceeds
    // prev, so events at the end do not repeat.
    if (to > prev || (len <= 0.0 && prev == 0.0)) FireEvents(*s, prev, to, false);
    if (!s->Loops() && len <= 0.0 && !s->next.empty() && m_States.count(s->next) && m_Current == s->name)
      Enter(s->next, 0.0f);
    return;
  }
  // The clip ends this step and hands over to its next state with the time left over.
  double over = m_Time - len;
  // Sets the exact end pose first, because properties that the next clip does not animate keep
  // these values.
  if (s->clip) s->clip->Sample(*GetGameObject(), static_cast<float>(len));
  const std::string name = s->name;
  // Handlers of end events see the state at its end, with a normalized time of 1, and not past it.
  m_Time = len;
  FireEvents(*s, prev, len, false);
  if (m_Current != name || m_Fresh || !IsActiveAndEnabled()) return;  // an event changed the state
  const State& next = m_States.at(s->next);
  m_Current = next.name;
  // The rest is in seconds of the old clip and must be converted to the new speed. With 0.4 left
  // over at speed 2 and a next speed of 0.5, the new state starts at 0.4 * 0.25 = 0.1. m_Speed
  // applies to both and cancels out.
  m_Time = over * (next.speed / std::max(1e-6f, s->speed));
  const double nlen = next.Length();
  if (next.clip) next.clip->Sample(*GetGameObject(), LocalTime(m_Time, nlen, next.Loops()));
  // The start is included because this state skips the fresh step, which would otherwise have sent
  // its events at time 0.
  FireEvents(next, 0.0, next.Loops() ? m_Time : std::min(m_Time, nlen), true);
}

// Without a system in the world m_Registered stays false, and the system's first scan picks the
// animator up later.
void Animator::OnEnable() {
  if (!m_Registered)
    if (auto* sys = AnimationSystem::Of(*GetWorld())) {
      sys->Register(this);
      m_Registered = true;
    }
  m_Triggers.clear();
  if (!m_DefaultState.empty() && m_States.count(m_DefaultState)) Enter(m_DefaultState, 0.0f);
}

void Animator::OnDisable() {
  if (m_Registered)
    if (auto* sys = AnimationSystem::Of(*GetWorld())) sys->Unregister(this);
  m_Registered = false;
}

// Harmless after an earlier disable, since m_Registered is then already false.
void Animator::OnDestroy() { OnDisable(); }

void Animator::Deserialize(const nlohmann::json& j) {
  std::string owner = GetGameObject() ? Name() : std::string("Animator");
  auto readState = [&](const std::string& name, const nlohmann::json& sj) {
    State s;
    s.name = name;
    if (sj.is_object()) {
      if (sj.contains("clip")) s.clip = ReadClip(sj["clip"], owner + "/" + name);
      s.next = json::String(sj, "next", "");
      s.speed = json::Float(sj, "speed", 1.0f);
      if (sj.contains("loop") && sj["loop"].is_boolean()) s.loopOverride = sj["loop"].get<bool>() ? 1 : 0;
    } else {
      // Short form, where the value is the clip's path itself. An inline clip has to sit under
      // "clip", because an object is read as a state.
      s.clip = ReadClip(sj, owner + "/" + name);
    }
    AddState(std::move(s));
  };
  if (j.contains("states")) {
    const auto& st = j["states"];
    // The form decides which state AddState takes as default: the first one written in a list, the
    // first in key order in an object.
    if (st.is_array()) {
      for (const auto& sj : st) {
        std::string name = json::String(sj, "name", "");
        if (name.empty()) Log::Error("An animator state of '{0}' has no name.", owner);
        else readState(name, sj);
      }
    } else if (st.is_object()) {
      for (auto it = st.begin(); it != st.end(); ++it) readState(it.key(), it.value());
    }
  }
  if (j.contains("transitions") && j["transitions"].is_array())
    for (const auto& tj : j["transitions"])
      m_Transitions.push_back({json::String(tj, "from", "Any"), json::String(tj, "to", ""), json::String(tj, "trigger", "")});
  m_DefaultState = json::String(j, "defaultState", m_DefaultState);
  m_Speed = json::Float(j, "speed", m_Speed);
  m_Unscaled = json::String(j, "updateMode", "normal") == "unscaledTime";
  // Runs after all states are read, so a state may name one that comes later.
  for (auto& [name, s] : m_States)
    if (!s.next.empty() && !m_States.count(s.next))
      Log::Warning("Animator of '{0}': state '{1}' goes on to unknown state '{2}'.", owner, name, s.next);
}

// ---------------------------------------------------------------- Animation

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name) {
  if (m_Default.empty()) m_Default = name;
  m_Clips[name] = std::move(clip);
}

bool Animation::Play(const std::string& clipName) {
  auto it = m_Clips.find(clipName);
  if (it == m_Clips.end() || !it->second) {
    Log::Warning("Animation on '{0}' has no clip '{1}'.", Name(), clipName);
    return false;
  }
  m_Current = clipName;
  m_Time = 0.0;
  m_Fresh = true;
  m_Playing = true;
  return true;
}

bool Animation::Play() { return !m_Default.empty() && Play(m_Default); }

// Leaves the pose and the current name as they are.
void Animation::Stop() {
  m_Playing = false;
  m_Fresh = false;
}

void Animation::Advance(float delta) {
  if (!m_Playing) return;
  auto it = m_Clips.find(m_Current);
  if (it == m_Clips.end() || !it->second) {
    m_Playing = false;
    return;
  }
  const AnimationClip& clip = *it->second;
  const std::string name = m_Current;
  double prev = m_Time;
  bool first = m_Fresh;
  m_Fresh = false;
  // The first step stays at time 0, so the start pose is shown and events at 0 fire through the
  // closed window.
  if (!first) m_Time += delta;
  clip.Sample(*GetGameObject(), LocalTime(m_Time, clip.length, clip.loop));
  double to = clip.loop ? m_Time : std::min<double>(m_Time, clip.length);
  auto events = EventsIn(clip, clip.loop, prev, to, first);
  const double time = m_Time;
  Dispatch(*GetGameObject(), events,
           [&] { return !IsDestroyed() && IsActiveAndEnabled() && m_Playing && m_Current == name && m_Time == time; });
  // Ends the clip after its events went out, so IsPlaying still holds inside an end event's
  // handler. Comparing the name leaves a different clip started by that handler running.
  if (!clip.loop && m_Time >= clip.length && m_Current == name && m_Time == time) m_Playing = false;
}

void Animation::OnEnable() {
  if (!m_Registered)
    if (auto* sys = AnimationSystem::Of(*GetWorld())) {
      sys->Register(this);
      m_Registered = true;
    }
  if (m_PlayAutomatically) Play();
}

void Animation::OnDisable() {
  if (m_Registered)
    if (auto* sys = AnimationSystem::Of(*GetWorld())) sys->Unregister(this);
  m_Registered = false;
  // After enabling again the clip stays still unless it plays automatically, in which case it
  // starts over.
  m_Playing = false;
}

void Animation::OnDestroy() { OnDisable(); }

void Animation::Deserialize(const nlohmann::json& j) {
  std::string owner = GetGameObject() ? Name() : std::string("Animation");
  if (j.contains("clips") && j["clips"].is_array())
    for (const auto& cj : j["clips"]) {
      std::string name = json::String(cj, "name", "");
      auto clip = cj.contains("clip") ? ReadClip(cj["clip"], owner + "/" + name) : nullptr;
      // An unnamed entry takes the name inside its clip. A named entry whose clip failed is still
      // stored as null, and Play then warns and returns false.
      if (clip && name.empty()) name = clip->name;
      if (!name.empty()) AddClip(clip, name);
    }
  m_Default = json::String(j, "clip", m_Default);
  m_PlayAutomatically = json::Bool(j, "playAutomatically", m_PlayAutomatically);
}

// ---------------------------------------------------------------- AnimationSystem

AnimationSystem* AnimationSystem::Of(const World& world) { return world.GetSystem<AnimationSystem>(); }

// A player listed twice would advance twice per frame.
void AnimationSystem::Register(Component* c) {
  if (std::find(m_Players.begin(), m_Players.end(), c) == m_Players.end()) m_Players.push_back(c);
}

void AnimationSystem::Unregister(Component* c) {
  // During a step the slot is only cleared: erasing would shift the later players down and the
  // loop would skip one. Step removes the empty slots when it is done.
  for (auto& p : m_Players)
    if (p == c) p = nullptr;
  if (!m_Stepping) m_Players.erase(std::remove(m_Players.begin(), m_Players.end(), nullptr), m_Players.end());
}

void AnimationSystem::Step(float gameDelta, float realDelta) {
  m_Stepping = true;
  // Players that handlers add during the step wait for the next one. The loop goes by index
  // because adding can move the vector's storage.
  size_t n = m_Players.size();
  for (size_t i = 0; i < n && i < m_Players.size(); ++i) {
    Component* c = m_Players[i];
    if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
    if (auto* a = dynamic_cast<Animator*>(c)) {
      World::Guard("Animator", [&] { a->Advance(a->UnscaledTime() ? realDelta : gameDelta); });
    } else if (auto* an = dynamic_cast<Animation*>(c)) {
      // An Animation has no unscaled mode and always runs on game time.
      World::Guard("Animation", [&] { an->Advance(gameDelta); });
    }
  }
  m_Stepping = false;
  m_Players.erase(std::remove(m_Players.begin(), m_Players.end(), nullptr), m_Players.end());
}

void AnimationSystem::AfterFixedSteps(World& world) {
  if (!m_Scanned) {
    // Players enabled before this system was installed.
    m_Scanned = true;
    // One scan is enough, because players enabled later find the system in OnEnable. m_Registered
    // must be set here too, or OnDisable would not take the player off the list.
    for (auto* a : world.FindObjectsOfType<Animator>())
      if (a->IsActiveAndEnabled() && !a->m_Registered) {
        Register(a);
        a->m_Registered = true;
      }
    for (auto* a : world.FindObjectsOfType<Animation>())
      if (a->IsActiveAndEnabled() && !a->m_Registered) {
        Register(a);
        a->m_Registered = true;
      }
  }
  Step(world.GetTime().deltaTime, world.GetTime().unscaledDeltaTime);
}

}  // namespace engine
