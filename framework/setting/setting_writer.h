#pragma once
// Writes the settings file on a thread of its own, so a save never holds up a frame.
//
// The store hands over a copy of its values; the writer encodes it and makes it durable (temporary
// file, flush, backup, rename, folder flush). A copy handed over while a write is under way waits;
// a newer copy replaces a waiting one, since only the newest state matters. A copy equal to the last
// one written is not written again. The writer never logs (log sinks belong to the main thread): the
// store collects the outcome with Poll().
#include <cstdint>
#include <optional>
#include <string>

#include "framework/base/background_writer.h"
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
  // On the writer thread: skips values the file holds already, else writes them durably.
  bool Write(setting_file::Values& values, std::string& error);

  const std::string m_Path;
  const std::string m_BackupPath;
  // The writer thread's own: what the file holds now, to skip writing the same values again.
  std::optional<setting_file::Values> m_OnDisk;
  BackgroundWriter<setting_file::Values> m_Writer;  // last: its thread uses the members above
};

}  // namespace framework
