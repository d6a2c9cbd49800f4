// The framework/setting folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/setting/setting_component.h"

namespace framework {

void RegisterFrameworkSettingKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<SettingComponent>("SettingComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
