#include "framework/objectpool/object_pool_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

}  // namespace framework
