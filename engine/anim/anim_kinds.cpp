// The engine/anim folder's kinds, registered under the names content files use.
#include "engine/engine_kinds.h"

#include "engine/anim/animator.h"
#include "engine/scene/component_registry.h"

namespace engine {

void RegisterEngineAnimKinds() {
  static const bool registered = [] {
    auto& components = ComponentRegistry::Instance();
    components.Register<Animator>("Animator");
    components.Register<Animation>("Animation");
    return true;
  }();
  (void)registered;
}

}  // namespace engine
