#pragma once
// Shared by the content services: raise an event on the event pool (queued), if there is one.
#include <memory>

#include "engine/core/log.h"
#include "framework/base/service_registry.h"
#include "framework/event/event_component.h"

namespace framework {

inline void RaiseEvent(engine::Component* sender, std::shared_ptr<GameEventArgs> e) {
  if (auto* events = ServiceRegistry::Instance().Get<EventComponent>()) events->Fire(sender, std::move(e));
  else engine::Log::Debug("No event component: event '{0}' dropped.", e ? e->Id() : 0);
}

}  // namespace framework
