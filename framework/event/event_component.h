#pragma once
// The event pool. Handlers subscribe under an event id and are called in subscription order.
//
//   auto sub = events->Subscribe(ThingEventArgs::EventId, [](engine::Component* sender, const GameEventArgs& e) {...});
//   events->Fire(this, std::make_shared<ThingEventArgs>(...));   // queued: delivered at the pool's next Update
//   events->Unsubscribe(ThingEventArgs::EventId, sub);
//
// Removing handlers: by the subscription id Subscribe returned, or all handlers of an owner for one id
// (owner = the pointer passed at Subscribe, usually `this`), or one owner's member-function handler:
//
//   events->Subscribe(ThingEventArgs::EventId, this, &MyProcedure::OnThing);
//   events->Unsubscribe(ThingEventArgs::EventId, this, &MyProcedure::OnThing);
//
// Delivery rules: a handler that throws is logged and the next handler still runs; a handler removed
// during a delivery is not called afterwards; a handler added during a delivery first gets the next event.
// Events fired while the queue is being delivered wait for the following Update.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/base/service_registry.h"
#include "framework/event/game_event_args.h"

namespace framework {

/// sender: the component that raised the event (may be null). For a queued event it may have been
/// destroyed before delivery: compare it, do not dereference it unless the raiser outlives the event.
using EventHandler = std::function<void(engine::Component* sender, const GameEventArgs& e)>;
/// Returned by Subscribe; never 0.
using SubscriptionId = int64_t;

class EventComponent : public ServiceComponent {
 public:
  EventComponent();
  ~EventComponent() override;

  /// Adds a handler for `id`. `owner` (optional) lets Unsubscribe(id, owner) remove it later.
  SubscriptionId Subscribe(int id, EventHandler handler, const void* owner = nullptr);
  /// Adds owner->method as a handler; Unsubscribe(id, owner, method) removes exactly this pairing.
  /// The method may belong to a base class of the owner.
  template <typename T, typename M>
  SubscriptionId Subscribe(int id, T* owner, void (M::*method)(engine::Component*, const GameEventArgs&)) {
    static_assert(std::is_base_of_v<M, T>, "the handler must be a method of the owner's class");
    M* self = owner;
    return AddEntry(id, [self, method](engine::Component* s, const GameEventArgs& e) { (self->*method)(s, e); },
                    owner, MethodKey(method));
  }

  /// Removes one subscription. False (and a warning) when it is not subscribed under `id`.
  bool Unsubscribe(int id, SubscriptionId subscription);
  /// Removes every handler of `owner` under `id`. Returns how many were removed.
  int Unsubscribe(int id, const void* owner);
  template <typename T, typename M>
  bool Unsubscribe(int id, T* owner, void (M::*method)(engine::Component*, const GameEventArgs&)) {
    return RemoveMethod(id, owner, MethodKey(method));
  }
  /// Removes every handler of `owner` under every id. Returns how many were removed.
  int UnsubscribeAll(const void* owner);

  /// Whether the subscription (or any handler of the owner, or that owner's method) is subscribed under `id`.
  bool Check(int id, SubscriptionId subscription) const;
  bool Check(int id, const void* owner) const;
  template <typename T, typename M>
  bool Check(int id, T* owner, void (M::*method)(engine::Component*, const GameEventArgs&)) const {
    return HasMethod(id, owner, MethodKey(method));
  }
  /// Number of handlers subscribed under `id`.
  int Count(int id) const;
  /// Number of events waiting for the next Update.
  int QueuedCount() const;

  /// Queues the event; delivered at the next Update. Main thread only, like the rest of the pool (answers
  /// from other threads are queued by their own bridge first). A null event is logged and dropped.
  void Fire(engine::Component* sender, std::shared_ptr<GameEventArgs> e);
  /// Delivers the event to its handlers now, before returning.
  void FireNow(engine::Component* sender, const GameEventArgs& e);
  void FireNow(engine::Component* sender, std::shared_ptr<GameEventArgs> e);

  /// Sees every delivered event before its handlers (test and debug watchers). Returns an id for RemoveObserver.
  int AddObserver(EventHandler observer);
  void RemoveObserver(int observerId);

  /// Delivers the events queued before this call.
  void Update() override;
  void OnDestroy() override;

 private:
  struct Entry {
    SubscriptionId subscription = 0;
    std::shared_ptr<const EventHandler> handler;
    const void* owner = nullptr;
    std::string method;  // bytes of a member-function pointer, empty for plain handlers
    bool removed = false;
  };
  struct Queued {
    engine::Component* sender = nullptr;
    std::shared_ptr<GameEventArgs> args;
  };

  template <typename M>
  static std::string MethodKey(M method) {
    static_assert(std::is_trivially_copyable_v<M>);
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  SubscriptionId AddEntry(int id, EventHandler handler, const void* owner, std::string method);
  bool RemoveMethod(int id, const void* owner, const std::string& method);
  bool HasMethod(int id, const void* owner, const std::string& method) const;
  void MarkRemoved(Entry& entry);
  void Deliver(engine::Component* sender, const GameEventArgs& e);
  void Compact();

  std::unordered_map<int, std::vector<Entry>> m_Handlers;
  std::vector<std::pair<int, std::shared_ptr<const EventHandler>>> m_Observers;
  std::deque<Queued> m_Queue;
  SubscriptionId m_NextSubscription = 1;
  int m_NextObserver = 1;
  int m_DeliveryDepth = 0;
  bool m_NeedsCompact = false;
};

}  // namespace framework
