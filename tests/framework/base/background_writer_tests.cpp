// The background writer with jobs queued while a write is under way: waiting for idle, and the
// writer going, both cover the write under way and what waits behind it (all of it in order, or
// only the newest), and the failures come back once each, with their numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/background_writer.h"

using framework::BackgroundWriter;
using framework::WriteQueue;

namespace {

// Holds the first write until opened, so that the test queues behind a write under way.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;

  void Enter() {
    std::unique_lock<std::mutex> lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// The jobs the writer thread wrote (or tried to), in order.
struct Disk {
  std::mutex mutex;
  std::vector<int> jobs;

  std::vector<int> Jobs() {
    std::lock_guard<std::mutex> lock(mutex);
    return jobs;
  }
};

}  // namespace

TEST(BackgroundWriter, WaitingAndStoppingCoverTheWriteUnderWayAndTheJobsBehindIt) {
  enum class End { WaitIdle, Destroy };
  struct Case {
    const char* name;
    WriteQueue queue;
    End end;
    std::vector<int> behind;  // queued while job 1 is being written
    std::vector<int> tried;
    uint64_t written;
    std::vector<uint64_t> failed;
  };
  const Case cases[] = {
      {"in order, waited for", WriteQueue::InOrder, End::WaitIdle, {2, 3}, {1, 2, 3}, 3, {2}},
      {"in order, destroyed", WriteQueue::InOrder, End::Destroy, {2, 3}, {1, 2, 3}, 3, {2}},
      {"newest only, waited for", WriteQueue::NewestOnly, End::WaitIdle, {2, 3}, {1, 3}, 3, {}},
      {"newest only, destroyed", WriteQueue::NewestOnly, End::Destroy, {2, 3}, {1, 3}, 3, {}},
      {"nothing behind, waited for", WriteQueue::InOrder, End::WaitIdle, {}, {1}, 1, {}},
      {"nothing behind, destroyed", WriteQueue::NewestOnly, End::Destroy, {}, {1}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gate gate;
    Disk disk;
    // Even jobs fail.
    auto writer = std::make_unique<BackgroundWriter<int>>(c.queue, [&](int& job, std::string& error) {
      if (job == 1) gate.Enter();
      {
        std::lock_guard<std::mutex> lock(disk.mutex);
        disk.jobs.push_back(job);
      }
      if (job % 2 == 0) error = "no room for " + std::to_string(job);
      return job % 2 != 0;
    });
    EXPECT_EQ(writer->Queue(1), 1u);
    gate.WaitEntered();
    for (int job : c.behind) EXPECT_EQ(writer->Queue(job), static_cast<uint64_t>(job));
    EXPECT_TRUE(writer->Busy());
    // Opened a moment later, so that the wait (or the stop) most likely starts while job 1 is still
    // being written; a correct writer passes whichever comes first.
    std::thread opener([&gate] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      gate.Open();
    });
    if (c.end == End::WaitIdle) {
      writer->WaitIdle();
      EXPECT_FALSE(writer->Busy());
      EXPECT_EQ(disk.Jobs(), c.tried);
      const auto outcome = writer->TakeOutcome();
      EXPECT_EQ(outcome.written, c.written);
      std::vector<uint64_t> failed;
      for (const auto& f : outcome.failures) {
        failed.push_back(f.number);
        EXPECT_EQ(f.error, "no room for " + std::to_string(f.number));
      }
      EXPECT_EQ(failed, c.failed);
      const auto again = writer->TakeOutcome();
      EXPECT_TRUE(again.failures.empty()) << "each failure is handed over once";
      EXPECT_EQ(again.written, c.written);
    } else {
      writer.reset();
      EXPECT_EQ(disk.Jobs(), c.tried);
    }
    opener.join();
  }
}
