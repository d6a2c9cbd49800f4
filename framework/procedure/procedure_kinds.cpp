// The framework/procedure folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/procedure/procedure_component.h"

namespace framework {

void RegisterFrameworkProcedureKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<ProcedureComponent>("ProcedureComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
