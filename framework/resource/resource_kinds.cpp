// The framework/resource folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/resource/resource_component.h"

namespace framework {

void RegisterFrameworkResourceKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<ResourceComponent>("ResourceComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
