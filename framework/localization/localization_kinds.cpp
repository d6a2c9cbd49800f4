// The framework/localization folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/localization/localization_component.h"

namespace framework {

void RegisterFrameworkLocalizationKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<LocalizationComponent>("LocalizationComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
