// Fuzzes the replay file reader: any bytes either decode or are refused with a reason, and what
// decodes writes back to the same bytes.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/replay/replay_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz_support::Text(data, size);
  Quellar::ReplayFile replay;
  std::string error;
  if (!Quellar::ReplayFile::Decode(bytes, replay, error)) {
    if (error.empty()) std::abort();  // refused without a reason
    return 0;
  }
  if (replay.Encode() != bytes) std::abort();  // a replay reads back to itself
  return 0;
}
