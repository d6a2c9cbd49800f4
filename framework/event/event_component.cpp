/*
 * Keeps event handlers in lists by event id and passes events to them, either at once through
 * FireNow or from a queue that Update drains. Both paths end in Deliver, which runs the observers
 * first and then the id's handlers in subscription order. Handlers may subscribe, unsubscribe or
 * fire again while they run: removal only marks an entry, and Compact erases marked entries once
 * no delivery is in progress. Queries therefore have to skip entries marked as removed.
 */
#include "framework/event/event_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"

namespace framework {

using engine::Log;

EventComponent::EventComponent() = default;
EventComponent::~EventComponent() = default;

SubscriptionId EventComponent::Subscribe(int id, EventHandler handler, const void* owner) {
  return AddEntry(id, std::move(handler), owner, {});
}

// Returns the new subscription's number, or 0 with nothing stored when the handler is empty.
SubscriptionId EventComponent::AddEntry(int id, EventHandler handler, const void* owner, std::string method) {
  if (!handler) {
    Log::Error("Event handler is invalid, event id '{0}'.", id);
    return 0;
  }
  Entry entry;
  entry.subscription = m_NextSubscription++;
  // Shared, so Deliver can hold its own reference while the entry is removed or moved.
  entry.handler = std::make_shared<const EventHandler>(std::move(handler));
  entry.owner = owner;
  entry.method = std::move(method);
  m_Handlers[id].push_back(std::move(entry));
  return m_Handlers[id].back().subscription;
}

// Drops the handler now but leaves the entry in place, because erasing it would shift the list
// under a running Deliver. Callers follow up with Compact.
void EventComponent::MarkRemoved(Entry& entry) {
  entry.removed = true;
  entry.handler.reset();
  m_NeedsCompact = true;
}

bool EventComponent::Unsubscribe(int id, SubscriptionId subscription) {
  auto it = m_Handlers.find(id);
  if (it != m_Handlers.end()) {
    for (auto& e : it->second) {
      if (!e.removed && e.subscription == subscription) {
        MarkRemoved(e);
        Compact();
        return true;
      }
    }
  }
  Log::Warning("Event '{0}' has no subscription '{1}' to remove.", id, subscription);
  return false;
}

int EventComponent::Unsubscribe(int id, const void* owner) {
  int removed = 0;
  auto it = m_Handlers.find(id);
  // A null owner removes nothing; otherwise it would match every entry stored with a null owner.
  if (it != m_Handlers.end() && owner) {
    for (auto& e : it->second) {
      if (!e.removed && e.owner == owner) {
        MarkRemoved(e);
        ++removed;
      }
    }
  }
  Compact();
  return removed;
}

int EventComponent::UnsubscribeAll(const void* owner) {
  int removed = 0;
  if (!owner) return 0;
  for (auto& [id, entries] : m_Handlers) {
    for (auto& e : entries) {
      if (!e.removed && e.owner == owner) {
        MarkRemoved(e);
        ++removed;
      }
    }
  }
  Compact();
  return removed;
}

// Removes only the first live match: a method added twice for the same owner and id needs two
// calls.
bool EventComponent::RemoveMethod(int id, const void* owner, const std::string& method) {
  auto it = m_Handlers.find(id);
  if (it != m_Handlers.end()) {
    for (auto& e : it->second) {
      if (!e.removed && e.owner == owner && e.method == method) {
        MarkRemoved(e);
        Compact();
        return true;
      }
    }
  }
  Log::Warning("Event '{0}' has no such handler of this owner to remove.", id);
  return false;
}

bool EventComponent::Check(int id, SubscriptionId subscription) const {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Entry& e) { return !e.removed && e.subscription == subscription; });
}

bool EventComponent::Check(int id, const void* owner) const {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end() || !owner) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Entry& e) { return !e.removed && e.owner == owner; });
}

bool EventComponent::HasMethod(int id, const void* owner, const std::string& method) const {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Entry& e) { return !e.removed && e.owner == owner && e.method == method; });
}

int EventComponent::Count(int id) const {
  auto it = m_Handlers.find(id);
  if (it == m_Handlers.end()) return 0;
  return static_cast<int>(
      std::count_if(it->second.begin(), it->second.end(), [](const Entry& e) { return !e.removed; }));
}

int EventComponent::QueuedCount() const {
  return static_cast<int>(m_Queue.size());
}

// Queues the event for Update, sharing ownership of the arguments until they are delivered. The
// sender is held as a plain pointer.
void EventComponent::Fire(engine::Component* sender, std::shared_ptr<GameEventArgs> e) {
  if (!e) {
    Log::Error("Event is invalid.");
    return;
  }
  m_Queue.push_back({sender, std::move(e)});
}

// Runs the observers and handlers before returning, ahead of events still queued.
void EventComponent::FireNow(engine::Component* sender, std::shared_ptr<GameEventArgs> e) {
  if (!e) {
    Log::Error("Event is invalid.");
    return;
  }
  Deliver(sender, *e);
}

void EventComponent::FireNow(engine::Component* sender, const GameEventArgs& e) { Deliver(sender, e); }

int EventComponent::AddObserver(EventHandler observer) {
  if (!observer) return 0;
  int id = m_NextObserver++;
  m_Observers.emplace_back(id, std::make_shared<const EventHandler>(std::move(observer)));
  return id;
}

void EventComponent::RemoveObserver(int observerId) {
  m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                   [&](const auto& o) { return o.first == observerId; }),
                    m_Observers.end());
}

void EventComponent::Deliver(engine::Component* sender, const GameEventArgs& e) {
  int id = 0;
  if (!engine::World::Guard("event id", [&] { id = e.Id(); })) return;
  // Counts nested deliveries. If a handler calls FireNow, the depth goes from 1 to 2; the inner
  // call ends at 1, where Compact does nothing, and the outer one reaches 0 and cleans up.
  ++m_DeliveryDepth;
  // Copies: an observer or handler may add or remove others while it runs.
  auto observers = m_Observers;
  for (auto& entry : observers) {
    const EventHandler& observer = *entry.second;
    engine::World::Guard("event observer", [&] { observer(sender, e); });
  }

  auto it = m_Handlers.find(id);
  if (it != m_Handlers.end()) {
    // Map nodes are stable, so `entries` survives handlers subscribing to other ids; handlers added
    // to this id during the delivery lie past `n` and wait for the next event.
    std::vector<Entry>& entries = it->second;
    const size_t n = entries.size();
    // Goes by index because a handler subscribing to this same id can make the vector reallocate.
    for (size_t i = 0; i < n && i < entries.size(); ++i) {
      if (entries[i].removed) continue;
      // This copy keeps the function alive if the handler unsubscribes itself, which resets the
      // entry's pointer in the middle of the call.
      std::shared_ptr<const EventHandler> handler = entries[i].handler;
      engine::World::Guard("event handler", [&] { (*handler)(sender, e); });
    }
  }
  --m_DeliveryDepth;
  Compact();
}

void EventComponent::Compact() {
  // Deliver holds a reference to a list and an index into it, so nothing may be erased until the
  // outermost delivery ends.
  if (m_DeliveryDepth > 0 || !m_NeedsCompact) return;
  for (auto it = m_Handlers.begin(); it != m_Handlers.end();) {
    auto& entries = it->second;
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.removed; }),
                  entries.end());
    // Drops ids left without handlers; erase returns the next position, so the loop must not
    // advance again.
    if (entries.empty()) it = m_Handlers.erase(it);
    else ++it;
  }
  m_NeedsCompact = false;
}

void EventComponent::Update() {
  std::deque<Queued> batch;
  // Taking the whole queue first means events fired by these handlers wait for the next Update, so
  // handlers that keep firing events cannot hold this loop forever.
  batch.swap(m_Queue);
  for (auto& q : batch) Deliver(q.sender, *q.args);
}

void EventComponent::OnDestroy() {
  // Events still queued are dropped without delivery.
  m_Queue.clear();
  m_Handlers.clear();
  m_Observers.clear();
  ServiceComponent::OnDestroy();
}

}  // namespace framework
