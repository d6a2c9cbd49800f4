#pragma once
// The JSON reader and writer of the game: types map to JSON objects key by key through
// nlohmann's to_json / from_json (declared beside each type).
#include <any>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/exceptions.h"
#include "game/data/config_component.h"

namespace Quellar {

void to_json(nlohmann::json& j, const BuildInfo& b);
void from_json(const nlohmann::json& j, BuildInfo& b);

class JsonHelper {
 public:
  template <typename T>
  static std::string ToJson(const T& obj) {
    return nlohmann::json(obj).dump();
  }
  /// Nothing when the text is not a JSON object of that shape.
  template <typename T>
  static std::optional<T> ToObject(const std::string& json) {
    try {
      auto j = nlohmann::json::parse(json);
      if (!j.is_object()) return std::nullopt;
      return j.get<T>();
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  /// Reading by a run-time type is not offered.
  [[noreturn]] static std::any ToObject(const std::string& /*objectType*/, const std::string& /*json*/) {
    throw engine::InvalidOperationException("ToObject(Type objectType, string json)");
  }
};

}  // namespace Quellar
