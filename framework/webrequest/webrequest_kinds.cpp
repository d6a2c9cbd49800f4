// The framework/webrequest folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/webrequest/web_request_component.h"

namespace framework {

void RegisterFrameworkWebrequestKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<WebRequestComponent>("WebRequestComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
