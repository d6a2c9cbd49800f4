#pragma once
// Plays clips as named states on its object (layer 0 only). A state may go on to a "next" state when its clip
// ends, or on a trigger. Events of the clip call GameObject::SendMessage(function, argument) on the animated
// object when the play head reaches or passes their time (an event exactly at the end fires once per pass;
// looping clips fire their events on every loop). Stepped by the AnimationSystem after the fixed steps.
// Content:
//   { "type": "Animator", "defaultState": "Idle", "speed": 1, "updateMode": "normal" | "unscaledTime",
//     "states": [ { "name": "FormIn", "clip": "Assets/GameMain/Animations/FormIn.anim", "next": "Idle",
//                   "speed": 1, "loop": false }, { "name": "Idle", "clip": { ...inline clip... } } ],
//     "transitions": [ { "from": "Idle", "to": "Jump", "trigger": "Go" }, { "from": "Any", ... } ] }
// A disabled animator does not advance and keeps the pose; enabling it again starts the default state anew.
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

struct AnimatorStateInfo {
  std::string name;
  /// Seconds played / clip length; keeps growing past 1 (the integer part counts loops or time past the end).
  float normalizedTime = 0.0f;
  float length = 0.0f;
  bool loop = false;
  bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Component {
 public:
  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    std::string next;
    float speed = 1.0f;
    int loopOverride = -1;  // -1: the clip's flag
    bool Loops() const { return loopOverride >= 0 ? loopOverride == 1 : (clip && clip->loop); }
    float Length() const { return clip ? clip->length : 0.0f; }
  };
  struct Transition {
    std::string from;  // "Any" for every state
    std::string to;
    std::string trigger;
  };

  /// Plays `stateName` from `normalizedTime` (0: the start). Unknown names log a warning and change nothing.
  void Play(const std::string& stateName, int layer = 0, float normalizedTime = 0.0f);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  bool HasState(int layer, const std::string& stateName) const;
  const std::string& CurrentState() const { return m_Current; }
  float Speed() const { return m_Speed; }
  void SetSpeed(float s) { m_Speed = s; }
  /// Real time instead of game time.
  bool UnscaledTime() const { return m_Unscaled; }
  void SetUnscaledTime(bool v) { m_Unscaled = v; }
  const std::string& DefaultState() const { return m_DefaultState; }
  void SetDefaultState(std::string name) { m_DefaultState = std::move(name); }

  void AddState(State state);
  void AddTransition(Transition t) { m_Transitions.push_back(std::move(t)); }
  const std::map<std::string, State>& States() const { return m_States; }

  /// Advances the current state by `deltaSeconds` (scaled by the speeds), samples and fires events.
  /// The first step after Play samples the start pose without advancing.
  void Advance(float deltaSeconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  friend class AnimationSystem;
  void Enter(const std::string& state, float time);
  void FireEvents(const State& s, double fromTime, double toTime, bool includeFrom);

  std::map<std::string, State> m_States;
  std::vector<Transition> m_Transitions;
  std::set<std::string> m_Triggers;
  std::string m_DefaultState;
  std::string m_Current;
  double m_Time = 0.0;  // seconds into the current state (unwrapped)
  bool m_Fresh = false; // Play happened, not sampled yet
  float m_Speed = 1.0f;
  bool m_Unscaled = false;
  bool m_Registered = false;
};

/// A simple player of named clips without states (plays one clip, reports whether it is playing).
class Animation : public Component {
 public:
  /// Plays the clip by name from the start; false when there is no such clip.
  bool Play(const std::string& clipName);
  bool Play();  ///< the default clip
  void Stop();
  bool IsPlaying() const { return m_Playing; }
  bool IsPlaying(const std::string& clipName) const { return m_Playing && m_Current == clipName; }
  void AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name);
  void Advance(float deltaSeconds);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  friend class AnimationSystem;
  std::map<std::string, std::shared_ptr<const AnimationClip>> m_Clips;
  std::string m_Default;
  std::string m_Current;
  bool m_PlayAutomatically = true;
  bool m_Playing = false;
  double m_Time = 0.0;
  bool m_Fresh = false;
  bool m_Registered = false;
};

/// Steps every enabled Animator and Animation of the world once per frame, after the fixed steps.
class AnimationSystem final : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Animation; }
  static AnimationSystem* Of(const World& world);
  void Register(Component* c);
  void Unregister(Component* c);
  void AfterFixedSteps(World& world) override;
  /// Steps with explicit times (tests).
  void Step(float gameDelta, float realDelta);

 private:
  std::vector<Component*> m_Players;
  bool m_Stepping = false;
  bool m_Scanned = false;
};

}  // namespace engine
