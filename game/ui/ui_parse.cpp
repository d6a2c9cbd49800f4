/*
 * Converts the text arguments of layout messages into integers and switches, throwing for a bad
 * integer but reading an unknown switch text as off.
 */
#include "game/ui/ui_parse.h"

#include <charconv>

#include "engine/core/exceptions.h"

namespace Quellar {

int ParseIntArgument(const std::string& argument, const std::string& method) {
  int value = 0;
  const char* begin = argument.data();
  const char* end = begin + argument.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The ptr check refuses trailing text such as "12a", and ec reports text with no number or a
  // value too large for int. A leading space or '+' fails too, while "-5" is accepted.
  if (argument.empty() || ec != std::errc() || ptr != end)
    throw engine::ArgumentException("'" + method + "' needs a whole number, not '" + argument + "'.");
  return value;
}

bool ParseBoolArgument(const std::string& argument) {
  return argument == "True" || argument == "true" || argument == "1";
}

}  // namespace Quellar
