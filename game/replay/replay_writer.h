#pragma once
// Writes replays on a thread of its own, so the end of a run does not wait for the disk (two durable
// writes, each flushed). Writes are done in the order asked. The thread never logs (log sinks
// belong to the main thread): the failures are collected for the main thread to log.
#include <memory>
#include <string>
#include <vector>

#include "framework/base/background_writer.h"
#include "game/replay/replay_file.h"

namespace Quellar {

class ReplayWriter {
 public:
  ReplayWriter();
  /// Finishes every write asked for, then stops the thread.
  ~ReplayWriter();
  ReplayWriter(const ReplayWriter&) = delete;
  ReplayWriter& operator=(const ReplayWriter&) = delete;

  /// Queues `replay` to be written durably to `path`; `failure` is the log line's start for a
  /// failed write (the reason follows it).
  void Write(std::string path, std::shared_ptr<const ReplayFile> replay, std::string failure);
  /// The failures of the writes finished since the last call, each "<failure><reason>".
  std::vector<std::string> TakeFailures();
  /// Blocks until every write asked for so far is done.
  void Wait();

 private:
  struct Job {
    std::string path;
    std::shared_ptr<const ReplayFile> replay;
    std::string failure;
  };
  framework::BackgroundWriter<Job> m_Writer;
};

}  // namespace Quellar
