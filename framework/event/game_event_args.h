#pragma once
// Base of every event the event pool carries. Each event class has a static `EventId`, unique to the
// class within the process (never stored or sent anywhere), and returns it from Id():
//
//   class ShowThingEventArgs : public framework::GameEventArgs {
//    public:
//     static inline const int EventId = framework::EventIdOf<ShowThingEventArgs>();
//     int Id() const override { return EventId; }
//   };
#include <atomic>

namespace framework {

class GameEventArgs {
 public:
  GameEventArgs() = default;
  GameEventArgs(const GameEventArgs&) = default;
  GameEventArgs& operator=(const GameEventArgs&) = default;
  virtual ~GameEventArgs() = default;

  /// The id handlers subscribe under: the class's EventId.
  virtual int Id() const = 0;
  /// Resets the payload before an instance is reused.
  virtual void Clear() {}
};

/// A new process-wide event id (1, 2, ...); safe from static initialisers and any thread.
inline int NextEventId() {
  static std::atomic<int> s_Next{0};
  return ++s_Next;
}

/// The event id of class T, minted on first use and the same for every later call.
template <typename T>
int EventIdOf() {
  static const int s_Id = NextEventId();
  return s_Id;
}

}  // namespace framework
