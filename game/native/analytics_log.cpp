/*
 * Appends JSON values, one per line, to a file that is opened at the first write and moved aside
 * to a ".1" name when the next line would pass the size limit. A failed open or write stops
 * recording until a different path is set.
 */
#include "game/native/analytics_log.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Quellar {

namespace fs = std::filesystem;

AnalyticsLog::AnalyticsLog(std::string path, std::uintmax_t maxBytes) : m_Path(std::move(path)), m_MaxBytes(maxBytes) {}

void AnalyticsLog::SetPath(std::string path) {
  if (path == m_Path) return;
  m_File.close();
  m_Path = std::move(path);
  m_Failed = false;
}

bool AnalyticsLog::Open() {
  if (m_File.is_open()) return true;
  if (m_Failed) return false;
  std::error_code ec;
  fs::path path(m_Path);
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // Starting from the size on disk makes the limit hold across restarts.
  m_Bytes = fs::exists(path, ec) ? fs::file_size(path, ec) : 0;
  if (ec) m_Bytes = 0;
  m_File.open(path, std::ios::out | std::ios::app | std::ios::binary);
  if (!m_File) {
    m_Failed = true;
    engine::Log::Error("Can not write the analytics file '{0}'; native calls are no longer recorded.", m_Path);
    return false;
  }
  return true;
}

bool AnalyticsLog::Append(const nlohmann::json& line) {
  if (m_Path.empty()) return false;
  if (!Open()) return false;
  // Invalid UTF-8 from a caller must not throw out of a log line.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The extra 1 is the newline. An empty file takes a line of any length, so an oversized line
  // cannot cause endless moves.
  if (m_Bytes > 0 && m_Bytes + text.size() + 1 > m_MaxBytes) {
    m_File.close();
    std::error_code ec;
    fs::rename(m_Path, m_Path + ".1", ec);
    if (ec) {
      engine::Log::Warning("Can not move the full analytics file '{0}' aside: {1}", m_Path, ec.message());
      m_MaxBytes = static_cast<std::uintmax_t>(-1);  // keep appending rather than retry every line
    }
    // Reopening also counts the bytes afresh.
    if (!Open()) return false;
  }
  m_File << text << '\n';
  m_File.flush();
  if (!m_File) {
    // Open checks for an open file before the failure flag, so the flag only works once the file
    // is closed.
    m_File.close();
    m_Failed = true;
    engine::Log::Error("Writing the analytics file '{0}' failed; native calls are no longer recorded.", m_Path);
    return false;
  }
  m_Bytes += text.size() + 1;
  ++m_Lines;
  return true;
}

}  // namespace Quellar
