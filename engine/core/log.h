#pragma once
// The one log of the process: info, warning and error lines with {0}-style placeholders,
// written to stderr and, when set, to a log file.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

/// Replaces {0}, {1}, ... in `pattern` with the given texts. "{{" and "}}" stand for braces.
std::string FormatPlaceholders(std::string_view pattern, const std::vector<std::string>& args);

namespace detail {
inline std::string ToLogText(const std::string& s) { return s; }
inline std::string ToLogText(const char* s) { return s ? s : ""; }
inline std::string ToLogText(std::string_view s) { return std::string(s); }
inline std::string ToLogText(bool b) { return b ? "True" : "False"; }
template <typename T>
std::string ToLogText(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}
}  // namespace detail

class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;

  static void Write(LogLevel level, const std::string& message);
  template <typename... A>
  static void Info(std::string_view pattern, const A&... a) { Write(LogLevel::Info, Fmt(pattern, a...)); }
  template <typename... A>
  static void Warning(std::string_view pattern, const A&... a) { Write(LogLevel::Warning, Fmt(pattern, a...)); }
  template <typename... A>
  static void Error(std::string_view pattern, const A&... a) { Write(LogLevel::Error, Fmt(pattern, a...)); }
  template <typename... A>
  static void Debug(std::string_view pattern, const A&... a) { Write(LogLevel::Debug, Fmt(pattern, a...)); }

  template <typename... A>
  static std::string Fmt(std::string_view pattern, const A&... a) {
    if constexpr (sizeof...(A) == 0) return std::string(pattern);
    else return FormatPlaceholders(pattern, {detail::ToLogText(a)...});
  }

  /// Opens (appends to) a log file besides stderr; an empty path closes it.
  static bool SetFile(const std::string& path);
  /// Lines below this level are dropped from stderr (the file and sinks get everything from Info up).
  static void SetConsoleLevel(LogLevel level);
  /// Extra receivers, e.g. the scenario harness keeping lines for assertions. Returns an id.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

}  // namespace engine
