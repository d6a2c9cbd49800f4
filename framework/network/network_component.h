#pragma once
// Network channels: a service the game looks up but does not use yet, so it has no operations.
#include "framework/base/service_registry.h"

namespace framework {

class NetworkComponent : public ServiceComponent {};

}  // namespace framework
