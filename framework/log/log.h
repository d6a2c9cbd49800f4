#pragma once
// The framework's log is the engine's: info, warning and error lines with {0}-style placeholders.
#include "engine/core/log.h"

namespace framework {

using Log = engine::Log;
using LogLevel = engine::LogLevel;

}  // namespace framework
