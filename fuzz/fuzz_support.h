#pragma once
// Shared by the fuzz targets: quiet logging (the fuzzer's own output stays readable) and the
// input split into a selector byte and text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"

namespace fuzz_support {

/// Nothing reaches stderr: every level is below the one the console shows.
inline void Quiet() {
  engine::Log::SetConsoleLevel(static_cast<engine::LogLevel>(static_cast<int>(engine::LogLevel::Error) + 1));
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz_support
