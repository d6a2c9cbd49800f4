// Fuzzes the settings file reader: any bytes in place of settings.json. A text the reader accepts must
// write back and read again to the same values (what the store loads, it can save); nothing may crash,
// hang or recurse with the input's nesting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/setting/setting_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace framework::setting_file;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Values values;
  std::string error;
  if (!Decode(text, values, error)) return 0;
  Values again;
  if (!Decode(Encode(values), again, error) || !SameValues(values, again)) std::abort();
  return 0;
}
