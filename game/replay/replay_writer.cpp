/*
 * Hands each replay to a background writer that works in order, and passes back the texts of
 * failed writes for the caller to log.
 */
#include "game/replay/replay_writer.h"

#include <utility>

namespace Quellar {

ReplayWriter::ReplayWriter()
    : m_Writer(framework::WriteQueue::InOrder, [](Job& job, std::string& error) {
        // A job without a replay counts as failed too; its line then has no reason from Write.
        if (job.replay && job.replay->Write(job.path, error)) return true;
        error = job.failure + error;
        return false;
      }) {}

ReplayWriter::~ReplayWriter() = default;

void ReplayWriter::Write(std::string path, std::shared_ptr<const ReplayFile> replay, std::string failure) {
  m_Writer.Queue(Job{std::move(path), std::move(replay), std::move(failure)});
}

std::vector<std::string> ReplayWriter::TakeFailures() {
  std::vector<std::string> lines;
  for (auto& failure : m_Writer.TakeOutcome().failures) lines.push_back(std::move(failure.error));
  return lines;
}

void ReplayWriter::Wait() { m_Writer.WaitIdle(); }

}  // namespace Quellar
