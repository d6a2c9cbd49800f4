#pragma once
// Arguments of layout messages ("OpenUIForm" "103") read as numbers, with a clear error when they are not.
#include <string>

namespace Quellar {

/// The decimal integer in `argument`; throws ArgumentException naming `method` otherwise.
int ParseIntArgument(const std::string& argument, const std::string& method);

}  // namespace Quellar
