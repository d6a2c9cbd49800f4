/*
 * Makes the download service known to the component registry by name.
 */
#include "framework/download/download_component.h"

#include "engine/scene/component_registry.h"

namespace framework {

QUELLAR_REGISTER_COMPONENT(DownloadComponent, "DownloadComponent");

}  // namespace framework
