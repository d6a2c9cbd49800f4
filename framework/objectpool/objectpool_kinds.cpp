// The framework/objectpool folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/objectpool/object_pool_component.h"

namespace framework {

void RegisterFrameworkObjectpoolKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<ObjectPoolComponent>("ObjectPoolComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
