#pragma once
// Appends one JSON object per line to a file (the desktop service's record of native calls).
// Each line is flushed at once, so a crash loses at most the line being written; a file past its
// size limit is moved to "<path>.1" and a fresh one begun.
#include <cstdint>
#include <fstream>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Quellar {

class AnalyticsLog {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 4u * 1024u * 1024u;

  explicit AnalyticsLog(std::string path = {}, std::uintmax_t maxBytes = kDefaultMaxBytes);
  AnalyticsLog(const AnalyticsLog&) = delete;
  AnalyticsLog& operator=(const AnalyticsLog&) = delete;

  /// "" writes nothing. The folder is created on the first write.
  void SetPath(std::string path);
  const std::string& Path() const { return m_Path; }
  /// Writes `line` as one line. False (logged once per path) when the file can not be written.
  bool Append(const nlohmann::json& line);
  int LinesWritten() const { return m_Lines; }

 private:
  bool Open();

  std::string m_Path;
  std::uintmax_t m_MaxBytes;
  std::ofstream m_File;
  std::uintmax_t m_Bytes = 0;
  bool m_Failed = false;
  int m_Lines = 0;
};

}  // namespace Quellar
