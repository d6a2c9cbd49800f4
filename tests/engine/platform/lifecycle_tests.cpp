// The system's lifecycle events reach the game when SDL raises them, through the window's event
// watch: on a phone the process may be stopped before the event queue is read again, so the pause
// and the save must be done by then. Run under xvfb-run (a real window is needed for the watch).
#include <gtest/gtest.h>

#include <SDL.h>

#include <mutex>
#include <thread>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/window_backend.h"

using namespace engine;

namespace {

/// Records the application hooks it is called with, and on which thread.
struct HookRecorder : Component {
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  void Note(std::string what) {
    calls.push_back(std::move(what));
    threads.push_back(std::this_thread::get_id());
  }
  void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
  void OnApplicationSave() override { Note("save"); }
  void OnApplicationQuit() override { Note("quit"); }
};

struct LifecycleFixture : ::testing::Test {
  World world{std::make_unique<TestClock>(), 1};
  WindowBackend* window = nullptr;
  HookRecorder* hooks = nullptr;
  void SetUp() override {
    WindowOptions o;
    o.vsync = false;
    o.width = 90;
    o.height = 160;
    window = WindowBackend::Create(world, o);
    ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
    hooks = world.CreateObject("Hooks")->AddComponent<HookRecorder>();
    world.Step(1.0 / 60.0);
    hooks->calls.clear();
    hooks->threads.clear();
  }
  static void Push(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
  }
};

// Each phone event in the order a phone sends them, with what the game must have done by the time
// SDL_PushEvent returns (no frame and no queue read in between).
TEST_F(LifecycleFixture, PhoneEventsArePausedResumedAndSavedInTheWatch) {
  struct Step {
    uint32_t event;
    const char* name;
    std::vector<std::string> calls;
    bool paused;
  } steps[] = {
      {SDL_APP_WILLENTERBACKGROUND, "will enter background", {"pause", "save"}, true},
      {SDL_APP_DIDENTERBACKGROUND, "did enter background", {}, true},
      {SDL_APP_LOWMEMORY, "low memory", {"save"}, true},
      {SDL_APP_WILLENTERFOREGROUND, "will enter foreground", {}, true},
      {SDL_APP_DIDENTERFOREGROUND, "did enter foreground", {"resume"}, false},
      {SDL_APP_DIDENTERBACKGROUND, "did enter background alone", {"pause", "save"}, true},
      {SDL_APP_DIDENTERFOREGROUND, "back again", {"resume"}, false},
      {SDL_APP_TERMINATING, "terminating", {"quit"}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    hooks->calls.clear();
    Push(s.event);
    EXPECT_EQ(hooks->calls, s.calls);
    EXPECT_EQ(window->Paused(), s.paused);
    window->PumpEvents(world);  // the queued copy of the event changes nothing more
    EXPECT_EQ(hooks->calls, s.calls);
  }
  EXPECT_TRUE(world.QuitRequested());
}

// SDL raises terminate and low memory on the system's thread; the game's objects are not touched
// there but on the game's thread, at the next pump of the window (the end of the next frame).
TEST_F(LifecycleFixture, EventsFromAnotherThreadAreHandledOnTheGameThread) {
  std::thread([] { Push(SDL_APP_LOWMEMORY); }).join();
  std::thread([] { Push(SDL_APP_TERMINATING); }).join();
  EXPECT_TRUE(hooks->calls.empty()) << "nothing ran on the system's thread";
  EXPECT_FALSE(world.QuitRequested());
  world.Step(1.0 / 60.0);
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"save", "quit"}));
  for (auto id : hooks->threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_TRUE(world.QuitRequested());
}

}  // namespace
