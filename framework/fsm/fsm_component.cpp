#include "framework/fsm/fsm_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

}  // namespace framework
