/*
 * Drives a world by hand through `Step` and checks the order in which objects and components
 * receive their hooks. A probe component writes each hook into a trace owned by the fixture, so a
 * test changes something, steps the world and compares the trace with the expected list. The tests
 * also cover game time and fixed steps, lookups by name, tag, path and type, deferred destruction,
 * and reparenting. Adding a component can write to the trace at once, so several tests clear it
 * before the part they measure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {
// Records the hooks it receives into a shared trace.
struct Probe : Component {
  // The trace pointer comes in through the constructor because Awake and OnEnable run inside
  // `AddComponent` on an active object; a pointer set afterwards would miss both.
  Probe(std::vector<std::string>* t, std::string name) : trace(t), id(std::move(name)) {}
  std::vector<std::string>* trace = nullptr;
  std::string id;
  void Log(const char* hook) { if (trace) trace->push_back(id + "." + hook); }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

struct WorldFixture : ::testing::Test {
  std::vector<std::string> trace;  // outlives the world: teardown hooks write to it
  World world{std::make_unique<TestClock>()};
  // On an active object the trace already holds Awake and OnEnable when this returns; on an
  // inactive one nothing has been written yet.
  Probe* AddProbe(GameObject* g, const std::string& id) {
    return g->AddComponent<Probe>(&trace, id);
  }
};
}  // namespace

TEST_F(WorldFixture, HookOrderThroughOneFrameAndDestroy) {
  GameObject* g = world.CreateObject("A");
  AddProbe(g, "a");
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  trace.clear();
  // Start waits for the first step instead of running with Awake, and within the frame the order
  // is Update, FixedUpdate, LateUpdate.
  world.Step(0.02);  // exactly one fixed step
  EXPECT_EQ(trace, (std::vector<std::string>{"a.Start", "a.Update", "a.FixedUpdate", "a.LateUpdate"}));
  trace.clear();
  world.Destroy(g);
  EXPECT_TRUE(trace.empty());  // deferred, also between frames
  // Carries out the pending destroy without running a frame, so the trace holds the two teardown
  // hooks and no updates.
  world.FlushDestroyed();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(world.RootObjects().size(), 0u);
}

TEST_F(WorldFixture, DeactivatedParentDeactivatesChildrenAndKeepsInactiveChildInactive) {
  GameObject* parent = world.CreateObject("P");
  GameObject* child = world.CreateObject("C", parent);
  GameObject* off = world.CreateObject("Off", parent);
  // Must come before the probe is added: on an active object Awake would run straight away and
  // there would be nothing held back to check at the end.
  off->SetActive(false);
  AddProbe(child, "c");
  AddProbe(off, "off");  // never awoken while inactive
  EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  trace.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  // The child's own flag is untouched by the parent, which is why switching the parent on again is
  // enough to bring the child back.
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDisable"}));
  trace.clear();
  world.Step(0.02);
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  // Awake belongs to the first activation only, so coming back gives OnEnable alone. Start is
  // still owed, since the only step so far ran while the child was inactive.
  EXPECT_EQ(trace, (std::vector<std::string>{"c.OnEnable"}));
  EXPECT_FALSE(off->ActiveInHierarchy());
  trace.clear();
  // First time this object is really active: the held-back Awake runs now, followed by OnEnable.
  off->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"off.Awake", "off.OnEnable"}));
}

TEST_F(WorldFixture, DisabledComponentGetsNoUpdates) {
  GameObject* g = world.CreateObject("A");
  Probe* p = AddProbe(g, "a");
  p->SetEnabled(false);
  trace.clear();
  // The component has not started yet, so the empty trace shows that Start is withheld from a
  // disabled component as well as the updates.
  world.Step(0.02);
  EXPECT_TRUE(trace.empty());
  p->SetEnabled(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"a.OnEnable"}));
}

TEST_F(WorldFixture, FixedStepsFollowGameTimeAndScale) {
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
  };
  auto* c = world.CreateObject("A")->AddComponent<Counter>();
  // With a fixed step of 0.02 s, 0.1 / 0.02 gives 5 calls in a single frame.
  world.Step(0.1);  // 5 fixed steps
  EXPECT_EQ(c->fixed, 5);
  world.SetTimeScale(0.5f);
  world.Step(0.1);  // 0.05 s of game time: 2 steps, 0.01 left over
  EXPECT_EQ(c->fixed, 7);
  world.Step(0.02);  // +0.01 game time -> 0.02 accumulated
  EXPECT_EQ(c->fixed, 8);
  // Scaled time is 0.16 s, while the unscaled clock adds up the raw steps: 0.1 + 0.1 + 0.02 =
  // 0.22.
  EXPECT_NEAR(world.GetTime().time, 0.1 + 0.05 + 0.01, 1e-6);
  EXPECT_NEAR(world.GetTime().unscaledTime, 0.22, 1e-9);
}

TEST_F(WorldFixture, FindByNameTagAndPathSkipsInactive) {
  GameObject* root = world.CreateObject("Root");
  GameObject* a = world.CreateObject("A", root);
  GameObject* b = world.CreateObject("B", a);
  b->SetTag("MapObject");
  GameObject* hidden = world.CreateObject("Hidden", root);
  hidden->SetTag("MapObject");
  hidden->SetActive(false);
  EXPECT_EQ(world.Find("B"), b);
  EXPECT_EQ(world.Find("Root/A/B"), b);
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  EXPECT_EQ(world.FindIncludingInactive("Hidden"), hidden);
  EXPECT_EQ(world.FindGameObjectsWithTag("MapObject"), std::vector<GameObject*>{b});
  // A `FindChild` path starts below the object it is called on, whereas the path given to
  // `world.Find` above begins with the root's own name.
  EXPECT_EQ(root->FindChild("A/B"), b);
  EXPECT_EQ(root->FindChild("A/C"), nullptr);
}

TEST_F(WorldFixture, ComponentsFoundOnSelfAndChildren) {
  struct Marker : Component {};
  GameObject* root = world.CreateObject("Root");
  GameObject* child = world.CreateObject("Child", root);
  GameObject* off = world.CreateObject("Off", root);
  auto* m1 = child->AddComponent<Marker>();
  auto* m2 = off->AddComponent<Marker>();
  off->SetActive(false);
  // Looks at the object itself only, and the markers sit on its children.
  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), m1);
  // Inactive objects are left out unless true is passed, so the count is 1 here and both markers
  // appear in the next check, in child order.
  EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{m1, m2}));
  // The upward search begins at the object itself, so the child's own marker is the answer.
  EXPECT_EQ(child->GetComponentInParent<Marker>(), m1);
}

TEST_F(WorldFixture, DestroyDuringUpdateIsDeferredToFrameEnd) {
  struct Killer : Component {
    GameObject* victim = nullptr;
    bool victimAliveAfter = false;
    void Update() override {
      GetWorld()->Destroy(victim);
      // Read inside the same hook, right after the request, to show that the victim stays usable
      // for the rest of the frame.
      victimAliveAfter = !victim->IsDestroyed();
    }
  };
  GameObject* victim = world.CreateObject("Victim");
  AddProbe(victim, "v");
  auto* k = world.CreateObject("Killer")->AddComponent<Killer>();
  k->victim = victim;
  trace.clear();
  world.Step(0.01);
  EXPECT_TRUE(k->victimAliveAfter);
  EXPECT_EQ(world.Find("Victim"), nullptr);
  // No flush is needed: `Step` itself carries out the destroy, after the frame's other hooks.
  EXPECT_EQ(trace.back(), "v.OnDestroy");
}

TEST_F(WorldFixture, ExceptionInHookIsLoggedAndLoopGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  world.CreateObject("T")->AddComponent<Thrower>();
  // Created after the thrower and so updated after it; an exception that escaped the loop would
  // leave "after.Update" out of the trace.
  AddProbe(world.CreateObject("After"), "after");
  trace.clear();
  world.Step(0.01);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "after.Update"), trace.end());
}

TEST_F(WorldFixture, ReparentKeepsWorldPlacement) {
  GameObject* p = world.CreateObject("P");
  p->GetTransform().SetPosition({10, 0, 0});
  p->GetTransform().SetEulerAngles({0, 90, 0});
  GameObject* c = world.CreateObject("C");
  c->GetTransform().SetPosition({10, 0, 5});
  // Keeps the world position by working out a new local one. The child is 5 units along world z
  // from the parent, which the parent's 90 degree turn makes -5 on its local x.
  c->SetParent(p);
  Vector3 pos = c->GetTransform().Position();
  EXPECT_NEAR(pos.x, 10, 1e-4);
  EXPECT_NEAR(pos.z, 5, 1e-4);
  // Local +z of the parent points to world +x, so the child sits at local (-5, 0, 0).
  EXPECT_NEAR(c->GetTransform().LocalPosition().x, -5, 1e-4);
}
