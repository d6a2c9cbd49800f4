// The framework/download folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/download/download_component.h"

namespace framework {

void RegisterFrameworkDownloadKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<DownloadComponent>("DownloadComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
