// The framework/datanode folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/datanode/data_node_component.h"

namespace framework {

void RegisterFrameworkDatanodeKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<DataNodeComponent>("DataNodeComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
