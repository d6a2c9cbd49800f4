// The game/run folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/entity/entity_logic_registry.h"
#include "game/run/air_wall_helper.h"
#include "game/run/camera_script.h"
#include "game/run/car.h"
#include "game/run/ground.h"
#include "game/run/hide_by_boundary.h"
#include "game/run/level_look.h"
#include "game/run/prop.h"

namespace Quellar {

// The static's initialiser runs on the first call and later calls find it set, so calling this
// repeatedly registers nothing twice. The strings must match the names in content files exactly.
void RegisterGameRunKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    auto& entityLogics = framework::EntityLogicRegistry::Instance();
    components.Register<AirWallHelper>("AirWallHelper");
    components.Register<CameraScript>("CameraScript");
    entityLogics.Register<Car>("Quellar.Car");
    entityLogics.Register<Ground>("Quellar.Ground");
    components.Register<HideByBoundary>("HideByBoundary");
    components.Register<LevelLook>("Quellar.LevelLook");
    // Prop goes into both registries under different names: "Prop" as a component and
    // "Quellar.Prop" as an entity logic.
    components.Register<Prop>("Prop");
    entityLogics.Register<Prop>("Quellar.Prop");
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
