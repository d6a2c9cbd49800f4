#include "framework/fsm/fsm_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

QUELLAR_REGISTER_COMPONENT(FsmComponent, "FsmComponent");

}  // namespace framework
