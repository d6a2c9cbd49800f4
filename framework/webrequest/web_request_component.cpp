#include "framework/webrequest/web_request_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

QUELLAR_REGISTER_COMPONENT(WebRequestComponent, "WebRequestComponent");

}  // namespace framework
