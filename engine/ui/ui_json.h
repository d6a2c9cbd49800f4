#pragma once
// Reading enum names from layout files: case and '_'/' ' insensitive ("MiddleCenter", "middle_center").
#include <cctype>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine::uijson {

inline std::string Normalized(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '_' && c != ' ' && c != '-') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

/// The value whose name matches `name`; `fallback` (and a logged warning naming `what`) when none does.
template <typename E>
E ParseEnum(const std::string& name, std::initializer_list<std::pair<const char*, E>> table, E fallback,
            const char* what) {
  std::string n = Normalized(name);
  for (auto& [k, v] : table)
    if (Normalized(k) == n) return v;
  Log::Warning("Unknown {0} '{1}'.", what, name);
  return fallback;
}

}  // namespace engine::uijson
