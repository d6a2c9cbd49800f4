#pragma once
// The on-disk form of the saved-settings store and the file operations that make a save durable.
//
// Format: one JSON document
//   { "format": "quellar-settings", "version": 1,
//     "values": [ { "k": "GameMoney", "t": "int", "v": 120 }, ... ],
//     "checksum": "<FNV-1a 64 of the compact dump of values, 16 hex digits>" }
// Types: "bool", "int", "float" (non-finite floats as "nan"/"inf"/"-inf"), "string". A key or string that
// is not valid UTF-8 is kept byte for byte as hex ("kx" instead of "k", type "bytes").
#include <map>
#include <string>
#include <variant>

namespace framework::setting_file {

using Value = std::variant<bool, int, float, std::string>;
using Values = std::map<std::string, Value>;

/// Equal as the file would store them (floats compared bit for bit, so NaN equals NaN and -0 differs from 0).
bool SameValue(const Value& a, const Value& b);
bool SameValues(const Values& a, const Values& b);

/// The whole file text for `values`.
std::string Encode(const Values& values);
/// FNV-1a 64 of `text` as 16 hex digits.
std::string Checksum(const std::string& text);
/// Parses a file text. False with `error` set when it is not a complete, intact store file.
bool Decode(const std::string& text, Values& out, std::string& error);

enum class ReadStatus { Ok, Missing, Failed };
/// Reads a whole file (refusing absurd sizes).
ReadStatus ReadFile(const std::string& path, std::string& text, std::string& error);
/// Writes `text` to `tmpPath`, flushes it to the device, then renames it over `path` and flushes the
/// folder. When `backupPath` is not empty, the file `path` held before is kept there first (as a hard
/// link, or a flushed copy where links are not supported). Never leaves `path` torn.
bool WriteDurably(const std::string& path, const std::string& tmpPath, const std::string& backupPath,
                  const std::string& text, std::string& error);
/// Creates the folder `path` lies in when it is missing.
bool EnsureFolder(const std::string& path, std::string& error);
/// Renames a damaged file out of the way ("<path>.corrupt-<yyyyMMdd-HHmmss>[-n]"). Returns the new name
/// ("" when it could not be moved).
std::string MoveAside(const std::string& path);

}  // namespace framework::setting_file
