#include "framework/network/network_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

}  // namespace framework
