/*
 * Fills numbered placeholders in message patterns and hands finished messages to stderr, an
 * optional file and the registered sinks. Write does the delivery, guided by one shared state that
 * SetFile, SetConsoleLevel and the sink methods change.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

namespace engine {
namespace {
struct LogState {
  std::unique_ptr<std::ofstream> file;
  LogLevel consoleLevel = LogLevel::Info;
  std::map<int, Log::Sink> sinks;
  int nextSink = 1;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
  }
  return "?";
}
}  // namespace

std::string FormatPlaceholders(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and is not
    // replaced.
    if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') { out += '{'; ++i; continue; }
    if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') { out += '}'; ++i; continue; }
    if (c == '{') {
      size_t close = pattern.find('}', i);
      if (close != std::string_view::npos && close > i + 1) {
        bool digits = true;
        size_t index = 0;
        for (size_t k = i + 1; k < close; ++k) {
          if (pattern[k] < '0' || pattern[k] > '9') { digits = false; break; }
          index = index * 10 + static_cast<size_t>(pattern[k] - '0');
        }
        // Anything else falls through and is copied as it stands: with one argument, "{0}" is
        // replaced while "{1}" and "{x}" stay in the text.
        if (digits && index < args.size()) {
          out += args[index];
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

void Log::Write(LogLevel level, const std::string& message) {
  auto& s = State();
  std::string line = std::string("[") + LevelName(level) + "] " + message;
  if (level >= s.consoleLevel) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  // Debug lines end here: even with the console level at Debug they reach stderr only.
  if (level >= LogLevel::Info) {
    if (s.file) {
      *s.file << line << '\n';
      s.file->flush();
    }
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(level, message);
  }
}

bool Log::SetFile(const std::string& path) {
  auto& s = State();
  // The old file is closed first, so when the new one fails to open, logging goes on without a
  // file and the error below reaches only stderr and the sinks.
  s.file.reset();
  if (path.empty()) return true;
  auto f = std::make_unique<std::ofstream>(path, std::ios::app);
  if (!*f) {
    Write(LogLevel::Error, "Can not open log file '" + path + "'.");
    return false;
  }
  s.file = std::move(f);
  return true;
}

void Log::SetConsoleLevel(LogLevel level) { State().consoleLevel = level; }

int Log::AddSink(Sink sink) {
  auto& s = State();
  // Ids count up and are not reused after a removal, so a stale id can not remove a later sink.
  int id = s.nextSink++;
  s.sinks[id] = std::move(sink);
  return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }

}  // namespace engine
