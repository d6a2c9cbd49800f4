/*
 * Takes snapshots of the settings from the caller and saves them in the background. Request queues
 * a snapshot, m_Writer runs Write on it, and Poll hands the result back to the caller's side.
 */
#include "framework/setting/setting_writer.h"

#include <utility>

namespace framework {

SettingWriter::SettingWriter(std::string path, std::string backupPath, std::optional<setting_file::Values> onDisk)
    : m_Path(std::move(path)),
      m_BackupPath(std::move(backupPath)),
      m_OnDisk(std::move(onDisk)),
      m_Writer(WriteQueue::NewestOnly,
               [this](setting_file::Values& values, std::string& error) { return Write(values, error); }) {}

SettingWriter::~SettingWriter() = default;

uint64_t SettingWriter::Request(setting_file::Values values) { return m_Writer.Queue(std::move(values)); }

void SettingWriter::WaitIdle() { m_Writer.WaitIdle(); }

bool SettingWriter::Busy() const { return m_Writer.Busy(); }

SettingWriter::Report SettingWriter::Poll() {
  auto outcome = m_Writer.TakeOutcome();
  Report r;
  r.completed = outcome.written;
  if (!outcome.failures.empty()) {
    // Several writes may fail between two polls; the last entry stands for them all.
    r.failedRequest = outcome.failures.back().number;
    r.error = std::move(outcome.failures.back().error);
  }
  return r;
}

bool SettingWriter::Write(setting_file::Values& values, std::string& error) {
  // An empty m_OnDisk means the file's content is not known, so the comparison is skipped and the
  // write goes ahead.
  if (m_OnDisk && setting_file::SameValues(*m_OnDisk, values)) return true;
  const bool ok = setting_file::EnsureFolder(m_Path, error) &&
                  setting_file::WriteDurably(m_Path, m_Path + ".tmp", m_BackupPath, setting_file::Encode(values), error);
  // Moving is fine here because Encode has already read the values.
  if (ok) m_OnDisk = std::move(values);
  else m_OnDisk.reset();  // unknown now: write the next request whatever it holds
  return ok;
}

}  // namespace framework
