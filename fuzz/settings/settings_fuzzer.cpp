// Fuzzes the saved-settings file reader: any text either decodes or is refused with a reason, and
// what decodes writes back to a file that decodes to the same store.
#include <cstdlib>
#include <string>

#include "framework/setting/setting_file.h"
#include "fuzz/fuzz_support.h"

namespace sf = framework::setting_file;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sf::Values values;
  std::string error;
  if (!sf::Decode(fuzz_support::Text(data, size), values, error)) {
    if (error.empty()) std::abort();  // refused without a reason
    return 0;
  }
  const std::string written = sf::Encode(values);
  sf::Values again;
  if (!sf::Decode(written, again, error)) std::abort();  // our own file must read back
  if (sf::Encode(again) != written) std::abort();         // ... to the same store
  return 0;
}
