// The framework/scene folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/scene/scene_component.h"

namespace framework {

void RegisterFrameworkSceneKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<SceneComponent>("SceneComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
