#pragma once
// Downloads: a service the game looks up but does not use yet, so it has no operations.
#include "framework/base/service_registry.h"

namespace framework {

class DownloadComponent : public ServiceComponent {};

}  // namespace framework
