// The framework/network folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/network/network_component.h"

namespace framework {

void RegisterFrameworkNetworkKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<NetworkComponent>("NetworkComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
