// The framework/entity folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/entity/entity_component.h"

namespace framework {

void RegisterFrameworkEntityKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<EntityComponent>("EntityComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
