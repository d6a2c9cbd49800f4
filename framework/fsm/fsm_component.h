#pragma once
// Finite state machines other than the procedure machine: a service the game looks up but does not use yet, so it has no operations.
#include "framework/base/service_registry.h"

namespace framework {

class FsmComponent : public ServiceComponent {};

}  // namespace framework
