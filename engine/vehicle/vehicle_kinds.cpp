// The engine/vehicle folder's kinds, registered under the names content files use.
#include "engine/engine_kinds.h"

#include "engine/scene/component_registry.h"
#include "engine/vehicle/engine_audio.h"
#include "engine/vehicle/ground_material_manager.h"
#include "engine/vehicle/vehicle_controller.h"

namespace engine {

void RegisterEngineVehicleKinds() {
  static const bool registered = [] {
    auto& components = ComponentRegistry::Instance();
    components.Register<EngineAudio>("EngineAudio");
    components.Register<GroundMaterialManager>("GroundMaterialManager");
    components.Register<VehicleController>("VehicleController");
    return true;
  }();
  (void)registered;
}

}  // namespace engine
