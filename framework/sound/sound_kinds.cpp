// The framework/sound folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/sound/sound_component.h"

namespace framework {

void RegisterFrameworkSoundKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<SoundComponent>("SoundComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
