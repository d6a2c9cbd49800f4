// The game/native folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "game/native/sdk_component.h"

namespace Quellar {

void RegisterGameNativeKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<SDKComponent>("Quellar.SDKComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
