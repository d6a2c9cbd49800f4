/*
 * Starts coroutines on a host component and steps the world to see when they go on, when they are
 * dropped and how their failures are reported. `StartRoutine` runs a body up to its first wait
 * before returning, and later frames resume it once the wait is over. The bodies write to a trace,
 * so the order of its entries shows the order of execution. A routine is tied to its host:
 * deactivating or destroying the host ends it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {
struct Host : Component {};

// Kept apart from the gtest fixture so that table tests can build a fresh world for each case. The
// member order matters: `obj` is created from `world`, and `host` from `obj`.
struct RoutineEnv {
  World world{std::make_unique<TestClock>()};
  GameObject* obj = world.CreateObject("Host");
  Host* host = obj->AddComponent<Host>();
  std::vector<std::string> trace;
};
struct RoutineFixture : ::testing::Test, RoutineEnv {};

// The coroutine keeps `t` as a reference across the wait, so the vector must outlive the routine;
// `s` is copied into it.
Routine Seconds(std::vector<std::string>& t, float s) {
  t.push_back("begin");
  co_await WaitForSeconds{s};
  t.push_back("end");
}

Routine Inner(std::vector<std::string>& t) {
  t.push_back("inner-begin");
  co_await NextFrame{};
  t.push_back("inner-end");
}

Routine Outer(std::vector<std::string>& t) {
  t.push_back("outer-begin");
  // Starts the inner routine at once and suspends this one until it ends; the parent then goes on
  // in the same frame.
  co_await Inner(t);
  t.push_back("outer-end");
}
}  // namespace

TEST_F(RoutineFixture, RunsAtOnceThenWaitsGameSeconds) {
  host->StartRoutine(Seconds(trace, 1.0f));
  EXPECT_EQ(trace, std::vector<std::string>{"begin"});
  // 59 frames make about 0.983 s, just short of the wait; two more make about 1.017 s, which
  // clears it without relying on exact rounding at 1 s.
  world.StepFrames(59, 1.0 / 60);
  EXPECT_EQ(trace.size(), 1u);
  world.StepFrames(2, 1.0 / 60);
  EXPECT_EQ(trace.back(), "end");
  EXPECT_EQ(world.RoutineCount(), 0);
}

TEST_F(RoutineFixture, GameSpeedStretchesWaits) {
  world.SetTimeScale(0.5f);
  host->StartRoutine(Seconds(trace, 1.0f));
  world.StepFrames(100, 0.019);  // 1.9 s real = 0.95 s game
  EXPECT_EQ(trace.size(), 1u);
  // Ten more frames bring game time to 110 * 0.019 * 0.5 = 1.045 s, past the 1 s wait.
  world.StepFrames(10, 0.019);
  EXPECT_EQ(trace.back(), "end");
}

TEST_F(RoutineFixture, WaitUntilPolledOncePerFrame) {
  bool flag = false;
  int polls = 0;
  // The captures live in the lambda object, not in the coroutine, so `r` has to stay alive as long
  // as the routine may still resume.
  auto r = [&]() -> Routine {
    co_await WaitUntil{[&] { ++polls; return flag; }};
    trace.push_back("done");
  };
  host->StartRoutine(r());
  EXPECT_EQ(polls, 1);  // checked once on the await
  world.StepFrames(3);
  // One poll at the await plus one for each of the three frames.
  EXPECT_EQ(polls, 4);
  flag = true;
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, std::vector<std::string>{"done"});
}

TEST_F(RoutineFixture, NestedRoutineResumesItsParent) {
  host->StartRoutine(Outer(trace));
  EXPECT_EQ(trace, (std::vector<std::string>{"outer-begin", "inner-begin"}));
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, (std::vector<std::string>{"outer-begin", "inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineFixture, StoppedByHostDeactivationDestructionAndStopAll) {
  struct Case {
    const char* name;
    std::function<void(RoutineEnv&)> stop;
    bool reactivate;  // the host comes back: the routine must still not resume
  };
  std::vector<Case> cases = {
      {"deactivate", [](RoutineEnv& f) { f.obj->SetActive(false); }, true},
      {"stop all", [](RoutineEnv& f) { f.host->StopAllRoutines(); }, false},
      {"destroy", [](RoutineEnv& f) { f.world.Destroy(f.obj); }, false},  // freed at once outside a frame
  };
  for (auto& c : cases) {
    // A new world for each case, because a host that was deactivated or destroyed would spoil the
    // next one.
    RoutineEnv f;
    f.host->StartRoutine(Seconds(f.trace, 0.1f));
    c.stop(f);
    // Waking the host again must not revive a routine that its deactivation already dropped, so
    // "end" may not appear here either.
    if (c.reactivate) f.obj->SetActive(true);
    f.world.StepFrames(30);
    EXPECT_EQ(f.trace, std::vector<std::string>{"begin"}) << c.name;
  }
}

TEST_F(RoutineFixture, ExceptionEndsOnlyThatRoutine) {
  auto bad = [&]() -> Routine {
    // Waiting a frame first makes the throw happen inside the world's loop rather than inside
    // `StartRoutine`.
    co_await NextFrame{};
    throw std::runtime_error("bad");
  };
  host->StartRoutine(bad());
  host->StartRoutine(Seconds(trace, 0.05f));
  world.StepFrames(10);
  EXPECT_EQ(trace.back(), "end");
}

// What a routine throws is logged as an error with its kind and the host's name, like a hook's.
TEST(RoutineErrors, AreLoggedWithTheirKindAndTheHostsName) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* logged;
  } cases[] = {
      {"game", [] { throw ArgumentException("no such car"); },
       "ArgumentException: no such car (in routine of 'Host')"},
      {"standard", [] { throw std::runtime_error("bad"); }, "Exception: bad (in routine of 'Host')"},
      {"other", [] { throw 7; }, "Unknown exception (in routine of 'Host')"},
  };
  for (const Case& c : cases) {
    RoutineEnv f;
    std::vector<std::string> errors;
    int sink = Log::AddSink([&](LogLevel level, const std::string& line) {
      // Other levels are ignored, so the count below covers errors only.
      if (level == LogLevel::Error) errors.push_back(line);
    });
    auto failing = [&]() -> Routine {
      co_await NextFrame{};
      c.raise();
    };
    f.host->StartRoutine(failing());
    // The throw comes on the first resume; the further frames would show a second error if the
    // failed routine were resumed again.
    f.world.StepFrames(3);
    // The sink refers to the local `errors`, so it is removed before the assertion below, which
    // can leave the test early.
    Log::RemoveSink(sink);
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0].find(c.logged), std::string::npos) << c.name << ": " << errors[0];
    EXPECT_EQ(f.world.RoutineCount(), 0) << c.name;
  }
}

TEST_F(RoutineFixture, EndOfFrameRunsAfterLateUpdate) {
  struct Late : Component {
    std::vector<std::string>* t;
    void LateUpdate() override { t->push_back("late"); }
  };
  // `t` has no initial value and must be set before the first step, when LateUpdate first uses it.
  obj->AddComponent<Late>()->t = &trace;
  auto r = [&]() -> Routine {
    co_await WaitForEndOfFrame{};
    trace.push_back("eof");
  };
  host->StartRoutine(r());
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, (std::vector<std::string>{"late", "eof"}));
}

TEST_F(RoutineFixture, StartOnInactiveHostIsRefused) {
  obj->SetActive(false);
  // An id of 0 means refused. The empty trace also shows that merely creating the routine runs
  // none of its body.
  EXPECT_EQ(host->StartRoutine(Seconds(trace, 0.1f)), 0);
  EXPECT_TRUE(trace.empty());
}
