// The framework/debugger folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/debugger/debugger_component.h"

namespace framework {

void RegisterFrameworkDebuggerKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<DebuggerComponent>("DebuggerComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
