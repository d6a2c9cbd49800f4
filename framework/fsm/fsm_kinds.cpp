// The framework/fsm folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/fsm/fsm_component.h"

namespace framework {

void RegisterFrameworkFsmKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<FsmComponent>("FsmComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
