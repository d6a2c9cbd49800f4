#pragma once
// The one reader of content JSON (scenes, objects, layouts, clips, Config.json): comments allowed,
// and every way a file can be bad ends in a FormatException that names the file and the line:
// malformed text, a number beyond the float range (1e39, 1e400), nesting deeper than the limit.
// The limit keeps every later walk of the document (copies, the loader) shallow.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine::json {

/// Deepest nesting of arrays and objects a content file may have (shipped files use about 15).
inline constexpr int kMaxContentDepth = 128;

/// Parses `text`; `source` names the file in the error.
nlohmann::json ParseContent(std::string_view text, const std::string& source, int maxDepth = kMaxContentDepth);

}  // namespace engine::json
