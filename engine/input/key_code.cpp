/*
 * Translates key codes to names and back through one table indexed by the KeyCode value.
 */
#include "engine/input/key_code.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace engine {

namespace {
// Must follow the order of KeyCode entry by entry. Too many names fail to compile, but too few
// leave null pointers at the end, which KeyFromName would pass to strcasecmp.
constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kNames = {
    "None",       "Escape",      "Return",      "Space",        "Backspace", "Tab",      "Delete",
    "LeftArrow",  "RightArrow",  "UpArrow",     "DownArrow",    "LeftShift", "RightShift",
    "LeftControl", "RightControl", "LeftAlt",   "RightAlt",
    "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "Back"};
}  // namespace

const char* KeyName(KeyCode key) {
  auto i = static_cast<size_t>(key);
  return i < kNames.size() ? kNames[i] : "None";
}

// Ignores case, so "escape" matches index 1 and gives KeyCode::Escape.
KeyCode KeyFromName(const char* name) {
  if (!name) return KeyCode::None;
  for (size_t i = 0; i < kNames.size(); ++i)
    if (strcasecmp(kNames[i], name) == 0) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

}  // namespace engine
