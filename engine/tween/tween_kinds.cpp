// The engine/tween folder's kinds, registered under the names content files use.
#include "engine/engine_kinds.h"

#include "engine/scene/component_registry.h"
#include "engine/tween/tween_animation.h"

namespace engine {

void RegisterEngineTweenKinds() {
  static const bool registered = [] {
    auto& components = ComponentRegistry::Instance();
    components.Register<TweenAnimation>("TweenAnimation");
    return true;
  }();
  (void)registered;
}

}  // namespace engine
