#include "framework/setting/setting_writer.h"

#include <utility>

namespace framework {

SettingWriter::SettingWriter(std::string path, std::string backupPath, std::optional<setting_file::Values> onDisk)
    : m_Path(std::move(path)), m_BackupPath(std::move(backupPath)), m_OnDisk(std::move(onDisk)) {
  m_Thread = std::thread([this] { Run(); });
}

SettingWriter::~SettingWriter() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_one();
  m_Thread.join();
}

uint64_t SettingWriter::Request(setting_file::Values values) {
  uint64_t id;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queued = std::move(values);
    m_QueuedId = id = ++m_LastId;
  }
  m_Wake.notify_one();
  return id;
}

void SettingWriter::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Idle.wait(lock, [this] { return !m_Queued && !m_Writing; });
}

bool SettingWriter::Busy() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Queued || m_Writing;
}

SettingWriter::Report SettingWriter::Poll() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  Report r = m_Report;
  m_Report.failedRequest = 0;
  m_Report.error.clear();
  return r;
}

void SettingWriter::Run() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  while (true) {
    m_Wake.wait(lock, [this] { return m_Stop || m_Queued; });
    if (!m_Queued) break;  // stopping with nothing left to write
    setting_file::Values values = std::move(*m_Queued);
    m_Queued.reset();
    const uint64_t id = m_QueuedId;
    m_Writing = true;
    lock.unlock();

    bool ok = true;
    std::string error;
    if (!m_OnDisk || !setting_file::SameValues(*m_OnDisk, values)) {
      ok = setting_file::EnsureFolder(m_Path, error) &&
           setting_file::WriteDurably(m_Path, m_Path + ".tmp", m_BackupPath, setting_file::Encode(values), error);
      if (ok) m_OnDisk = std::move(values);
      else m_OnDisk.reset();  // unknown now: write the next request whatever it holds
    }

    lock.lock();
    m_Writing = false;
    if (ok) {
      m_Report.completed = id;
    } else {
      m_Report.failedRequest = id;
      m_Report.error = std::move(error);
    }
    if (!m_Queued) m_Idle.notify_all();
  }
  m_Idle.notify_all();
}

}  // namespace framework
