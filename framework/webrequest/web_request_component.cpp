#include "framework/webrequest/web_request_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

}  // namespace framework
