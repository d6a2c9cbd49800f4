/*
 * Checks when a world runs its systems within a frame and when it carries out destroys. Tracing
 * systems append each hook call to one shared list, so a single Step leaves a record of the order
 * across systems and hooks. The real input, event, physics, animation and tween systems are then
 * compared by their place in the world's system list. The last test follows a destroyed object
 * until the end of a frame or an explicit flush removes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_module.h"

using namespace engine;

namespace {
// Writes "<name>.<hook>" into a shared trace.
struct TraceSystem : System {
  TraceSystem(std::vector<std::string>* t, std::string n, SystemPhase p) : trace(t), name(std::move(n)), phase(p) {}
  std::vector<std::string>* trace;
  std::string name;
  SystemPhase phase;
  // Run from BeginFrame after the trace entry is written, so whatever it adds to the world comes
  // in while the pass is under way.
  std::function<void(World&)> onBegin;
  SystemPhase Phase() const override { return phase; }
  void BeginFrame(World& w) override {
    trace->push_back(name + ".Begin");
    if (onBegin) onBegin(w);
  }
  void AfterFixedSteps(World&) override { trace->push_back(name + ".After"); }
  void Render(World&) override { trace->push_back(name + ".Render"); }
};

// Reports through a flag owned by the test, because the component itself is gone by the time the
// result is checked. The flag must outlive the object.
struct Doomed : Component {
  bool* destroyed;
  explicit Doomed(bool* d) : destroyed(d) {}
  void OnDestroy() override { *destroyed = true; }
};
}  // namespace

TEST(FramePhases, SystemsRunInPhaseOrderWhateverTheInstallOrder) {
  std::vector<std::string> trace;
  World world{std::make_unique<TestClock>()};
  // Installed backwards, with two of one phase to show they keep their install order.
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "present", SystemPhase::Presentation));
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "tween", SystemPhase::Tweens));
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "anim", SystemPhase::Animation));
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "physicsA", SystemPhase::Physics));
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "physicsB", SystemPhase::Physics));
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "input", SystemPhase::Input));
  world.AddSystem(std::make_unique<TraceSystem>(&trace, "platform", SystemPhase::Platform));
  world.Step(1.0 / 60.0);
  std::vector<std::string> expected;
  // The hook is the outer loop: every system finishes BeginFrame before the first AfterFixedSteps,
  // and Render comes last. physicsA stays ahead of physicsB because equal phases keep their
  // install order.
  for (const char* hook : {".Begin", ".After", ".Render"})
    for (const char* n : {"platform", "input", "physicsA", "physicsB", "anim", "tween", "present"})
      expected.push_back(std::string(n) + hook);
  EXPECT_EQ(trace, expected);
}

// Contacts have to reach game code first, so that an animation or tween started by one can advance
// in the same frame.
TEST(FramePhases, ContactsAreDeliveredBeforeAnimatorsAndTweensAdvance) {
  World world{std::make_unique<TestClock>()};
  // The order the test fixtures and the game happen to install them in must not matter.
  world.AddSystem(std::make_unique<TweenSystem>());
  PhysicsSystem::Install(world);
  InstallUIModule(world);
  std::vector<const System*> order = world.Systems();
  // Gives a system's index in the world's run order, so a smaller number means it runs earlier.
  auto at = [&](const System* s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  EXPECT_LT(at(world.GetSystem<InputSystem>()), at(world.GetSystem<EventSystem>()));
  EXPECT_LT(at(world.GetSystem<EventSystem>()), at(world.GetSystem<PhysicsSystem>()));
  EXPECT_LT(at(world.GetSystem<PhysicsSystem>()), at(world.GetSystem<AnimationSystem>()));
  EXPECT_LT(at(world.GetSystem<AnimationSystem>()), at(world.GetSystem<TweenSystem>()));
}

TEST(FramePhases, SystemAddedDuringAPassJoinsItOnlyWhenItsPhaseIsStillAhead) {
  std::vector<std::string> trace;
  World world{std::make_unique<TestClock>()};
  auto* input = world.AddSystem(std::make_unique<TraceSystem>(&trace, "input", SystemPhase::Input));
  // Adds one system on each side of the phase now running. Platform has already passed in this
  // frame, while Tweens is still to come.
  input->onBegin = [&](World& w) {
    input->onBegin = nullptr;
    w.AddSystem(std::make_unique<TraceSystem>(&trace, "early", SystemPhase::Platform));
    w.AddSystem(std::make_unique<TraceSystem>(&trace, "late", SystemPhase::Tweens));
  };
  world.Step(1.0 / 60.0);
  // Only the first two entries matter, as they show that "late" joined the running pass and
  // "early" did not. In the next frame all three begin in phase order.
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 2), (std::vector<std::string>{"input.Begin", "late.Begin"}));
  trace.clear();
  world.Step(1.0 / 60.0);
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 3),
            (std::vector<std::string>{"early.Begin", "input.Begin", "late.Begin"}));
}

TEST(FramePhases, DestroyBetweenFramesWaitsForTheFrameEndOrAnExplicitFlush) {
  World world{std::make_unique<TestClock>()};
  // Both ways of ending the wait run in the same world, so the second round also shows that the
  // name is free again after the first.
  for (bool flush : {false, true}) {
    bool destroyed = false;
    GameObject* g = world.CreateObject("doomed");
    g->AddComponent<Doomed>(&destroyed);
    world.Destroy(g);
    EXPECT_FALSE(destroyed);
    // Until then the object can still be found by name, so a pointer to it stays usable between
    // Destroy and the flush.
    EXPECT_EQ(world.FindIncludingInactive("doomed"), g);
    if (flush) world.FlushDestroyed();
    else world.Step(1.0 / 60.0);
    EXPECT_TRUE(destroyed) << (flush ? "flush" : "frame");
    EXPECT_EQ(world.FindIncludingInactive("doomed"), nullptr);
  }
}
