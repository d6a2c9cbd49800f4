#include "framework/network/network_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

QUELLAR_REGISTER_COMPONENT(NetworkComponent, "NetworkComponent");

}  // namespace framework
