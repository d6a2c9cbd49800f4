/*
 * Maps BuildInfo to and from a JSON object, leaving out on reading a field that is absent or of
 * another type.
 */
#include "game/data/json_helper.h"

namespace Quellar {

void to_json(nlohmann::json& j, const BuildInfo& b) {
  j = nlohmann::json{{"GameVersion", b.GameVersion}, {"InternalVersion", b.InternalVersion},
                     {"CheckVersionUrl", b.CheckVersionUrl}};
}

void from_json(const nlohmann::json& j, BuildInfo& b) {
  // Starts from a fresh BuildInfo, so a field skipped below holds its default and not what b held
  // before.
  b = BuildInfo{};
  if (j.contains("GameVersion") && j["GameVersion"].is_string()) b.GameVersion = j["GameVersion"].get<std::string>();
  if (j.contains("InternalVersion") && j["InternalVersion"].is_number_integer())
    b.InternalVersion = j["InternalVersion"].get<int>();
  if (j.contains("CheckVersionUrl") && j["CheckVersionUrl"].is_string())
    b.CheckVersionUrl = j["CheckVersionUrl"].get<std::string>();
}

}  // namespace Quellar
