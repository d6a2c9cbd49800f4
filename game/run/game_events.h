#pragma once
// The game's own events on the event pool: game over, a prop touched, steering, an animation frame.
#include <any>
#include <memory>
#include <string>

#include "framework/event/game_event_args.h"

namespace Quellar {

class PropData;

class GameOverEventArgs : public framework::GameEventArgs {
 public:
  static inline const int EventId = framework::EventIdOf<GameOverEventArgs>();
  int Id() const override { return EventId; }
  std::any UserData;
};

class PropEventArgs : public framework::GameEventArgs {
 public:
  static inline const int EventId = framework::EventIdOf<PropEventArgs>();
  explicit PropEventArgs(std::shared_ptr<PropData> propData) : m_PropData(std::move(propData)) {}
  int Id() const override { return EventId; }
  /// The touching prop's data; may be null.
  const std::shared_ptr<PropData>& propData() const { return m_PropData; }
  void SetPropData(std::shared_ptr<PropData> data) { m_PropData = std::move(data); }
  std::any UserData;

 private:
  std::shared_ptr<PropData> m_PropData;
};

class UserUpSpeedEventArgs : public framework::GameEventArgs {
 public:
  static inline const int EventId = framework::EventIdOf<UserUpSpeedEventArgs>();
  explicit UserUpSpeedEventArgs(float dir) : m_Dir(dir) {}
  int Id() const override { return EventId; }
  /// Steering direction in [-1, 1]; 0 is straight.
  float Dir() const { return m_Dir; }
  void SetDir(float dir) { m_Dir = dir; }
  /// Dir of a drag: the pointer's x minus the press x, over 200 pixels, clamped to [-1, 1].
  static float DirFromDrag(float pointerX, float pressX);
  std::any UserData;

 private:
  float m_Dir;
};

class AnimationFrameEvnetArgs : public framework::GameEventArgs {
 public:
  static inline const int EventId = framework::EventIdOf<AnimationFrameEvnetArgs>();
  explicit AnimationFrameEvnetArgs(std::string eventName) : m_EventName(std::move(eventName)) {}
  int Id() const override { return EventId; }
  const std::string& eventName() const { return m_EventName; }
  void SetEventName(std::string name) { m_EventName = std::move(name); }
  std::any UserData;

 private:
  std::string m_EventName;
};

inline float UserUpSpeedEventArgs::DirFromDrag(float pointerX, float pressX) {
  float d = (pointerX - pressX) / 200.0f;
  return d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
}

}  // namespace Quellar
