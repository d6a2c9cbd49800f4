#include "game/replay/replay_writer.h"

#include <utility>

namespace Quellar {

ReplayWriter::ReplayWriter() : m_Thread([this] { Loop(); }) {}

ReplayWriter::~ReplayWriter() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_all();
  m_Thread.join();
}

void ReplayWriter::Write(std::string path, std::shared_ptr<const ReplayFile> replay, std::string failure) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Jobs.push_back(Job{std::move(path), std::move(replay), std::move(failure)});
  }
  m_Wake.notify_all();
}

std::vector<std::string> ReplayWriter::TakeFailures() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return std::exchange(m_Failures, {});
}

void ReplayWriter::Wait() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Idle.wait(lock, [&] { return m_Jobs.empty() && !m_Busy; });
}

void ReplayWriter::Loop() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [&] { return m_Stop || !m_Jobs.empty(); });
    // Stopping still writes what was asked for: a finished run is not lost on quitting.
    if (m_Jobs.empty()) return;
    Job job = std::move(m_Jobs.front());
    m_Jobs.pop_front();
    m_Busy = true;
    lock.unlock();
    std::string error;
    const bool ok = job.replay && job.replay->Write(job.path, error);
    lock.lock();
    m_Busy = false;
    if (!ok) m_Failures.push_back(job.failure + error);
    if (m_Jobs.empty()) m_Idle.notify_all();
  }
}

}  // namespace Quellar
