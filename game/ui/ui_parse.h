#pragma once
// Arguments of layout messages ("OpenUIForm" "103") read as numbers, with a clear error when they are not,
// and as switches.
#include <string>

namespace Quellar {

/// The decimal integer in `argument`; throws ArgumentException naming `method` otherwise.
int ParseIntArgument(const std::string& argument, const std::string& method);

/// A switch's argument ("True" from a toggle): "True", "true" and "1" are on, anything else is off.
bool ParseBoolArgument(const std::string& argument);

}  // namespace Quellar
