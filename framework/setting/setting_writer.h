#pragma once
// Writes the settings file on a thread of its own, so a save never holds up a frame.
//
// The store hands over a copy of its values; the writer encodes it and makes it durable (temporary
// file, flush, backup, rename, folder flush). A copy handed over while a write is under way waits;
// a newer copy replaces a waiting one, since only the newest state matters. A copy equal to the last
// one written is not written again. The writer never logs (log sinks belong to the main thread): the
// store collects the outcome with Poll().
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "framework/setting/setting_file.h"

namespace framework {

class SettingWriter {
 public:
  /// What happened since the last Poll().
  struct Report {
    uint64_t completed = 0;       ///< newest request that is durable on disk (0: none yet)
    uint64_t failedRequest = 0;   ///< newest request whose write failed since the last Poll (0: none)
    std::string error;            ///< why it failed
  };

  /// `onDisk`: the values the file is known to hold already (read at load), if any.
  SettingWriter(std::string path, std::string backupPath, std::optional<setting_file::Values> onDisk = {});
  /// Finishes the write under way and the one waiting, then stops the thread.
  ~SettingWriter();
  SettingWriter(const SettingWriter&) = delete;
  SettingWriter& operator=(const SettingWriter&) = delete;

  /// Queues `values` to be written; returns the request's number (counting from 1).
  uint64_t Request(setting_file::Values values);
  /// Blocks until nothing is queued or being written.
  void WaitIdle();
  /// True while a request is queued or being written.
  bool Busy() const;
  Report Poll();

 private:
  void Run();

  const std::string m_Path;
  const std::string m_BackupPath;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;  // to the thread: a request or stop
  std::condition_variable m_Idle;  // from the thread: nothing left to do
  std::optional<setting_file::Values> m_Queued;
  uint64_t m_QueuedId = 0;
  uint64_t m_LastId = 0;
  bool m_Writing = false;
  bool m_Stop = false;
  Report m_Report;
  // The writer thread's own: what the file holds now, to skip writing the same values again.
  std::optional<setting_file::Values> m_OnDisk;
  std::thread m_Thread;
};

}  // namespace framework
