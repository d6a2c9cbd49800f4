// The framework/base folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/base/base_component.h"

namespace framework {

void RegisterFrameworkBaseKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<BaseComponent>("BaseComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
