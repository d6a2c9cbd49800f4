// The framework/event folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/event/event_component.h"

namespace framework {

void RegisterFrameworkEventKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<EventComponent>("EventComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
