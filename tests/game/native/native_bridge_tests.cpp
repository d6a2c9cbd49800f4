// The message queue between the native side's threads and the main loop.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "game/native/native_bridge.h"
#include "game/native/scripted_native_service.h"

namespace Quellar {
namespace {

TEST(NativeBridge, DescribesCalls) {
  // Strings are quoted and numbers are not, so "300" and 300 stay apart in expected texts.
  EXPECT_EQ(DescribeNativeCall("hideLogo", {}), "hideLogo()");
  EXPECT_EQ(DescribeNativeCall("buy", {std::string("2"), 300}), "buy(\"2\", 300)");
}

TEST(NativeBridge, MessagesFromManyThreadsArriveOnceEachInTheirThreadsOrder) {
  ScriptedNativeService bridge;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  // Holds the senders back until all are started, so that they really post at the same time.
  std::atomic<bool> go{false};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t)
    senders.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) bridge.Post("T" + std::to_string(t), std::to_string(i));
    });
  go = true;
  // A missing entry starts at 0, the first number each thread sends. A skipped, repeated or
  // swapped message breaks the match and clears ordered.
  std::map<std::string, int> next;  // per thread: the number expected next
  int received = 0;
  bool ordered = true;
  auto take = [&](const NativeMessage& m) {
    int n = std::stoi(m.message);
    if (n != next[m.method]) ordered = false;
    next[m.method] = n + 1;
    ++received;
  };
  // The main loop drains while the senders are still busy.
  while (received < kThreads * kPerThread) {
    bridge.DeliverMessages(take);
    std::this_thread::yield();
  }
  for (auto& s : senders) s.join();
  // The loop stops at 16000 messages; this last drain after the join would catch a duplicate,
  // which would push the count above that.
  bridge.DeliverMessages(take);
  EXPECT_EQ(received, kThreads * kPerThread);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(bridge.PendingMessages(), 0u);
}

TEST(NativeBridge, AMessagePostedWhileDeliveringWaitsForTheNextFrame) {
  ScriptedNativeService bridge;
  bridge.Post("A", "1");
  std::vector<std::string> seen;
  // Delivers just what was queued when it started. Otherwise an action that posts in answer to a
  // message could keep one frame busy forever.
  int delivered = bridge.DeliverMessages([&](const NativeMessage& m) {
    seen.push_back(m.method);
    if (m.method == "A") bridge.Post("B", "2");
  });
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(seen, std::vector<std::string>{"A"});
  bridge.DeliverMessages([&](const NativeMessage& m) { seen.push_back(m.method); });
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

}  // namespace
}  // namespace Quellar
