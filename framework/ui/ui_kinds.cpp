// The framework/ui folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_group.h"

namespace framework {

void RegisterFrameworkUiKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<UIComponent>("UIComponent");
    components.Register<UIGroupHelperBase>("UIGroupHelperBase");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
