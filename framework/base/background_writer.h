#pragma once
// A thread of its own that does its owner's writes one at a time, so that no frame waits for the disk.
//
// The owner queues jobs and says how to write one; the writer keeps the queue, the thread and the
// outcome. What is queued is written even while the writer is being destroyed: a save asked for is not
// lost on quitting. The thread never logs (log sinks belong to the main thread): failures are kept for
// the main thread to take and log.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace framework {

/// What queueing a job does to the ones still waiting.
enum class WriteQueue {
  InOrder,     ///< every job is written, in the order queued
  NewestOnly,  ///< a newer job replaces the one waiting (the one under way finishes)
};

template <typename Job>
class BackgroundWriter {
 public:
  /// Writes one job, on the writer thread and without the writer's lock, so it may touch only what
  /// that thread owns; false, with `error` set, when the write failed.
  using Write = std::function<bool(Job& job, std::string& error)>;

  struct Failure {
    uint64_t number = 0;  ///< the job's number, as Queue returned it
    std::string error;
  };
  struct Outcome {
    uint64_t written = 0;           ///< newest job written (0: none yet)
    std::vector<Failure> failures;  ///< the failed writes since the last TakeOutcome, oldest first
  };

  /// Starts the thread.
  BackgroundWriter(WriteQueue queue, Write write);
  /// Finishes the job under way and every one waiting, then stops the thread.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  /// Queues `job`; returns its number (counting from 1).
  uint64_t Queue(Job job);
  /// Blocks until no job is waiting or being written.
  void WaitIdle();
  /// True while a job is waiting or being written.
  bool Busy() const;
  /// The newest job written, and the failures since the last call (each handed over once).
  Outcome TakeOutcome();

 private:
  struct Entry {
    uint64_t number;
    Job job;
  };
  void Run();

  const WriteQueue m_Queue;
  const Write m_Write;
  mutable std::mutex m_Mutex;
  std::condition_variable m_Wake;  // to the thread: a job or stop
  std::condition_variable m_Idle;  // from the thread: nothing left to do
  std::deque<Entry> m_Waiting;
  uint64_t m_LastNumber = 0;
  bool m_Writing = false;
  bool m_Stop = false;
  Outcome m_Outcome;
  std::thread m_Thread;  // last: started once the rest is there
};

template <typename Job>
BackgroundWriter<Job>::BackgroundWriter(WriteQueue queue, Write write)
    : m_Queue(queue), m_Write(std::move(write)), m_Thread([this] { Run(); }) {}

template <typename Job>
BackgroundWriter<Job>::~BackgroundWriter() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  m_Wake.notify_one();
  m_Thread.join();
}

template <typename Job>
uint64_t BackgroundWriter<Job>::Queue(Job job) {
  uint64_t number;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Queue == WriteQueue::NewestOnly) m_Waiting.clear();
    number = ++m_LastNumber;
    m_Waiting.push_back(Entry{number, std::move(job)});
  }
  m_Wake.notify_one();
  return number;
}

template <typename Job>
void BackgroundWriter<Job>::WaitIdle() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Idle.wait(lock, [this] { return m_Waiting.empty() && !m_Writing; });
}

template <typename Job>
bool BackgroundWriter<Job>::Busy() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return !m_Waiting.empty() || m_Writing;
}

template <typename Job>
typename BackgroundWriter<Job>::Outcome BackgroundWriter<Job>::TakeOutcome() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return Outcome{m_Outcome.written, std::exchange(m_Outcome.failures, {})};
}

template <typename Job>
void BackgroundWriter<Job>::Run() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [this] { return m_Stop || !m_Waiting.empty(); });
    if (m_Waiting.empty()) return;  // stopping with nothing left to write
    uint64_t number;
    bool ok;
    std::string error;
    {
      Entry entry = std::move(m_Waiting.front());
      m_Waiting.pop_front();
      number = entry.number;
      m_Writing = true;
      lock.unlock();
      ok = m_Write(entry.job, error);
    }  // the job is let go of before the lock is taken again
    lock.lock();
    m_Writing = false;
    if (ok) m_Outcome.written = number;
    else m_Outcome.failures.push_back(Failure{number, std::move(error)});
    if (m_Waiting.empty()) m_Idle.notify_all();
  }
}

}  // namespace framework
