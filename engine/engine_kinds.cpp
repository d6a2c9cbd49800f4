/*
 * Forwards one call to six folder registrations, so linking it needs all six.
 */
#include "engine/engine_kinds.h"

namespace engine {

void RegisterEngineKinds() {
  RegisterEngineAnimKinds();
  RegisterEnginePhysicsKinds();
  RegisterEngineRenderKinds();
  RegisterEngineTweenKinds();
  RegisterEngineUiKinds();
  RegisterEngineVehicleKinds();
}

}  // namespace engine
