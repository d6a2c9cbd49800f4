#pragma once
// One save round of the crash-safety writer: every key is derived from the round number, so a store
// read back after a kill shows at once whether it holds one whole round.
#include <string>

#include "framework/setting/setting_component.h"

namespace crash_round {

inline std::string Payload(int n) {
  // Length varies from round to round, so a torn write would cut at different places.
  std::string digits = std::to_string(n);
  std::string out;
  size_t length = 2000 + static_cast<size_t>(n % 997) * 3;
  while (out.size() < length) out += digits + ",";
  return out;
}

inline void Write(framework::SettingComponent& s, int n) {
  s.SetInt("Counter", n);
  s.SetString("Name", "round-" + std::to_string(n));
  s.SetFloat("Half", static_cast<float>(n) * 0.5f);
  s.SetBool("Even", n % 2 == 0);
  s.SetString("Payload", Payload(n));
  for (int k = 0; k < 7; ++k) {
    std::string key = "Slot" + std::to_string(k);
    if (k < n % 7) s.SetInt(key, n);
    else s.RemoveSetting(key);
  }
}

/// Empty when the store holds exactly round `n`; otherwise what is wrong.
inline std::string Check(const framework::SettingComponent& s, int n) {
  if (s.GetInt("Counter", -1) != n) return "Counter";
  if (s.GetString("Name") != "round-" + std::to_string(n)) return "Name";
  if (s.GetFloat("Half", -1.0f) != static_cast<float>(n) * 0.5f) return "Half";
  if (s.GetBool("Even", n % 2 != 0) != (n % 2 == 0)) return "Even";
  if (s.GetString("Payload") != Payload(n)) return "Payload";
  for (int k = 0; k < 7; ++k) {
    std::string key = "Slot" + std::to_string(k);
    if (k < n % 7 ? s.GetInt(key, -1) != n : s.HasSetting(key)) return key;
  }
  if (s.Count() != 5 + n % 7) return "extra keys";
  return {};
}

}  // namespace crash_round
