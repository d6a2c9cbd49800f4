// The world's caches (world placements, active-in-hierarchy, the update list) agree with what
// they cache after every kind of change.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"

using namespace engine;

namespace {

// The world matrix worked out from the local values up the parent chain, with no cache.
Matrix4 Reference(const GameObject* g) {
  const Transform& t = g->GetTransform();
  // Applied right to left: scale, then rotation, then translation. Only local values are read, so
  // a stale world cache cannot leak into the expected result.
  Matrix4 local = glm::translate(Matrix4(1.0f), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
                  glm::scale(Matrix4(1.0f), t.LocalScale());
  // The parent's matrix goes on the left because it acts after the local one; an object without a
  // parent ends the recursion.
  return g->Parent() ? Reference(g->Parent()) * local : local;
}

// Works out the expected answer from the objects' own flags alone, never from the cached state.
// One inactive ancestor is enough for false, and a null object gives true.
bool ActiveByWalk(const GameObject* g) {
  for (; g; g = g->Parent())
    if (!g->ActiveSelf()) return false;
  return true;
}

// glm matrices are indexed by column first, so the failure message names the column and then the
// row.
void ExpectNear(const Matrix4& a, const Matrix4& b, const std::string& what) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-4f) << what << " [" << c << "][" << r << "]";
}

// A chain of three objects plus one unrelated root, so that a change can be checked both where it
// must arrive and where it must not. `world` comes first because the objects are created from it,
// and `mid` and `leaf` each need the one before.
struct Tree : ::testing::Test {
  World world{std::make_unique<TestClock>()};
  GameObject* root = world.CreateObject("Root");
  GameObject* mid = world.CreateObject("Mid", root);
  GameObject* leaf = world.CreateObject("Leaf", mid);
  GameObject* other = world.CreateObject("Other");
  std::vector<GameObject*> All() const { return {root, mid, leaf, other}; }
};

// The cases share one tree and build on each other, so their order counts: "leaf back, local
// placement kept" only means something after the leaf has been moved under `other`. They mix local
// setters, world setters and reparenting, since each of these has to invalidate the cached
// placements of the whole subtree.
TEST_F(Tree, WorldPlacementFollowsEveryChange) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
  };
  const std::vector<Case> cases = {
      {"root moves", [](Tree& t) { t.root->GetTransform().SetLocalPosition({1, 2, 3}); }},
      {"mid turns", [](Tree& t) { t.mid->GetTransform().SetLocalEulerAngles({0, 90, 0}); }},
      {"root scales", [](Tree& t) { t.root->GetTransform().SetLocalScale({2, 2, 2}); }},
      {"leaf placed in the world", [](Tree& t) { t.leaf->GetTransform().SetPosition({5, 0, 5}); }},
      {"mid rotated in the world", [](Tree& t) { t.mid->GetTransform().Rotate({0, 30, 0}, true); }},
      {"mid rotated locally", [](Tree& t) { t.mid->GetTransform().Rotate({10, 0, 0}); }},
      {"other moves", [](Tree& t) { t.other->GetTransform().Translate({0, 0, 7}, true); }},
      {"leaf moves under other", [](Tree& t) { t.leaf->SetParent(t.other); }},
      {"other moves with its new child", [](Tree& t) { t.other->GetTransform().SetLocalPosition({-4, 1, 0}); }},
      {"leaf back, local placement kept", [](Tree& t) { t.leaf->SetParent(t.mid, false); }},
      {"root turns to look at a point", [](Tree& t) { t.root->GetTransform().LookAt({10, 3, -2}); }},
      {"mid to the top level", [](Tree& t) { t.mid->SetParent(nullptr); }},
      {"mid moved again", [](Tree& t) { t.mid->GetTransform().SetLocalRotation(math::Euler(5, 6, 7)); }},
  };
  for (const Case& c : cases) {
    // Read everything first so that stale caches would be there to be caught.
    for (GameObject* g : All()) (void)g->GetTransform().Position();
    c.change(*this);
    // Checks all four objects after each change, not just the one that was changed, so a
    // descendant left stale is caught too.
    for (GameObject* g : All()) {
      const Transform& t = g->GetTransform();
      Matrix4 want = Reference(g);
      ExpectNear(t.LocalToWorldMatrix(), want, std::string(c.what) + ": " + g->Name());
      // Compared with the inverse of the reference and not of the cached matrix, so an error in
      // the cached matrix cannot hide one in its inverse.
      ExpectNear(t.WorldToLocalMatrix(), glm::inverse(want), std::string(c.what) + ": inverse of " + g->Name());
      Vector3 p = t.Position();
      // Column 3 of the matrix holds the translation, which is the world position.
      EXPECT_NEAR(p.x, want[3][0], 1e-4f) << c.what << ": " << g->Name();
      EXPECT_NEAR(p.y, want[3][1], 1e-4f) << c.what << ": " << g->Name();
      EXPECT_NEAR(p.z, want[3][2], 1e-4f) << c.what << ": " << g->Name();
      // With w = 0 the translation drops out and only rotation and scale act on the axis.
      // Normalizing then removes the length added by scaling, such as the factor 2 set on the
      // root.
      Vector3 forward = t.Forward(), wantForward = math::Normalized(Vector3(want * Vector4(0, 0, 1, 0)));
      // Two unit vectors have a dot product of 1 only when they point the same way, so one number
      // checks the whole direction.
      EXPECT_NEAR(glm::dot(forward, wantForward), 1.0f, 1e-4f) << c.what << ": " << g->Name();
    }
  }
}

TEST_F(Tree, WorldVersionChangesWithTheSubtreeOnly) {
  // Versions are compared only as same or different; the test assumes nothing about their values
  // or how far they advance.
  uint64_t leafBefore = leaf->GetTransform().WorldVersion();
  uint64_t otherBefore = other->GetTransform().WorldVersion();
  (void)leaf->GetTransform().Position();  // clean the chain
  root->GetTransform().SetLocalPosition({0, 1, 0});
  // No placement is read between the move and this check, so the version has to show the change
  // without such a read.
  EXPECT_NE(leaf->GetTransform().WorldVersion(), leafBefore) << "a moved ancestor moves the leaf";
  EXPECT_EQ(other->GetTransform().WorldVersion(), otherBefore) << "an unrelated object keeps its version";
}

// The cases run in sequence on one tree. For example, "leaf off under an inactive root" changes
// only the leaf's own flag, as the leaf is inactive already; after "root on", `mid` is active
// again while the leaf stays off.
TEST_F(Tree, ActiveInHierarchyFollowsFlagsAndParents) {
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
  };
  const std::vector<Case> cases = {
      {"root off", [](Tree& t) { t.root->SetActive(false); }},
      {"leaf off under an inactive root", [](Tree& t) { t.leaf->SetActive(false); }},
      {"root on, leaf stays off", [](Tree& t) { t.root->SetActive(true); }},
      {"leaf on", [](Tree& t) { t.leaf->SetActive(true); }},
      {"other off", [](Tree& t) { t.other->SetActive(false); }},
      {"mid moves under inactive other", [](Tree& t) { t.mid->SetParent(t.other); }},
      {"a child made under an inactive parent", [](Tree& t) { t.world.CreateObject("New", t.leaf); }},
      {"other on again", [](Tree& t) { t.other->SetActive(true); }},
      {"mid back to the root", [](Tree& t) { t.mid->SetParent(t.root); }},
      {"root off while activation is held",
       [](Tree& t) {
         // The flag changes while activation is held, and the hold is released before the check,
         // so what is compared is the state after the release.
         t.world.SuspendActivation(true);
         t.root->SetActive(false);
         t.world.SuspendActivation(false);
       }},
  };
  for (const Case& c : cases) {
    c.change(*this);
    // A `std::function` rather than `auto`, because the lambda has to call itself by name.
    std::function<void(GameObject*)> check = [&](GameObject* g) {
      EXPECT_EQ(g->ActiveInHierarchy(), ActiveByWalk(g)) << c.what << ": " << g->Name();
      for (GameObject* child : g->Children()) check(child);
    };
    // Walks from the world's roots instead of `All()`, so that the child made by one of the cases
    // is checked as well.
    for (GameObject* r : world.RootObjects()) check(r);
  }
}

// Writes its name into a trace on Update; may switch another component on or off.
struct Step : Component {
  // Used without a null check, so it has to be set before the component's first Update.
  std::vector<std::string>* trace = nullptr;
  std::string id;
  std::function<void()> onUpdate;
  void Update() override {
    trace->push_back(id);
    if (onUpdate) onUpdate();
  }
};

struct UpdateOrder : ::testing::Test {
  // Declared before `world` so that it is destroyed after it; the components keep a pointer to it.
  std::vector<std::string> trace;
  World world{std::make_unique<TestClock>()};
  // The world owns the components; these pointers only give access by number.
  std::vector<Step*> steps;
  // Ids count from 0 on each call, so the id matches the index in `steps` only when this is called
  // once per test.
  void Make(int n) {
    for (int i = 0; i < n; ++i) {
      GameObject* g = world.CreateObject("S" + std::to_string(i));
      Step* s = g->AddComponent<Step>();
      s->trace = &trace;
      s->id = std::to_string(i);
      steps.push_back(s);
    }
  }
  // Clears first, so the result holds the updates of this one frame only.
  std::vector<std::string> OneFrame() {
    trace.clear();
    world.Step(1.0 / 60);
    return trace;
  }
};

TEST_F(UpdateOrder, CreationOrderSurvivesSwitchingOffAndOn) {
  Make(5);
  world.Step(1.0 / 60);  // Start
  // One is switched off by its own flag and the other through its object; both must leave the pass
  // and later return to their old places.
  steps[1]->SetEnabled(false);
  steps[3]->GetGameObject()->SetActive(false);
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"0", "2", "4"}));
  steps[3]->GetGameObject()->SetActive(true);
  steps[1]->SetEnabled(true);
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // Many off at once (the list is compacted), then back in another order.
  for (int i : {0, 1, 2, 3}) steps[static_cast<size_t>(i)]->SetEnabled(false);
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"4"}));
  // If returning components were simply appended, the order would become 4, 2, 0, 3, 1; the check
  // below requires creation order instead.
  for (int i : {2, 0, 3, 1}) steps[static_cast<size_t>(i)]->SetEnabled(true);
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(UpdateOrder, SwitchedOnDuringThePassRunsWhenItComesLater) {
  Make(4);
  world.Step(1.0 / 60);
  // "1" is never switched on again, which is why it is missing from all the lists below.
  for (int i : {0, 1, 3}) steps[static_cast<size_t>(i)]->SetEnabled(false);
  world.Step(1.0 / 60);  // compacts the list down to "2"
  // "2" switches on "3" (later: runs this frame) and "0" (earlier: waits for the next frame).
  steps[2]->onUpdate = [&] {
    steps[3]->SetEnabled(true);
    steps[0]->SetEnabled(true);
    steps[2]->onUpdate = nullptr;
  };
  // The pass is at "2" when the switches happen: "3" is still ahead and gets its turn, while the
  // place of "0" has already gone by.
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"0", "2", "3"}));
  // A component added during the pass starts next frame; one switched off mid-pass is skipped.
  steps[0]->onUpdate = [&] {
    // The new component's `trace` and `id` are filled in after it is created; that is early enough
    // because its first Update comes in the next frame.
    Step* s = world.CreateObject("Late")->AddComponent<Step>();
    s->trace = &trace;
    s->id = "late";
    // Done while "0" is updating, before the pass reaches "3", so "3" is already missing from this
    // frame's list.
    steps[3]->GetGameObject()->SetActive(false);
    steps[0]->onUpdate = nullptr;
  };
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"0", "2"}));
  // The new component was created last, so it comes after "2".
  EXPECT_EQ(OneFrame(), (std::vector<std::string>{"0", "2", "late"}));
}

// Components that fill in different hooks; each writes "<hook><id>" into a shared trace.
struct Traced : Component {
  // Set only after `AddComponent` has returned, so this type must not log from Awake or OnEnable,
  // which on an active object run while the pointer is still null.
  std::vector<std::string>* trace = nullptr;
  std::string id;
  void Note(const char* hook) { trace->push_back(hook + id); }
  void Start() override { Note("S"); }
  void OnApplicationPause(bool) override { Note("P"); }
};
// This type and the ones below differ only in which per-frame hooks they override, so the trace
// shows which pass reached which component.
struct OnlyUpdate : Traced {
  void Update() override { Note("U"); }
};
struct OnlyFixed : Traced {
  void FixedUpdate() override { Note("F"); }
};
struct OnlyLate : Traced {
  void LateUpdate() override { Note("L"); }
};
struct AllThree : Traced {
  void Update() override { Note("U"); }
  void FixedUpdate() override { Note("F"); }
  void LateUpdate() override { Note("L"); }
};

TEST(UpdatePasses, EachHookReachesTheComponentsThatFillItInCreationOrder) {
  World world{std::make_unique<TestClock>()};
  std::vector<std::string> trace;
  std::vector<Traced*> all;
  auto add = [&](Traced* t, const char* id) {
    t->trace = &trace;
    t->id = id;
    all.push_back(t);
  };
  add(world.CreateObject("a")->AddComponent<Traced>(), "a");  // no per-frame hook at all
  add(world.CreateObject("b")->AddComponent<OnlyLate>(), "b");
  add(world.CreateObject("c")->AddComponent<AllThree>(), "c");
  add(world.CreateObject("d")->AddComponent<OnlyFixed>(), "d");
  add(world.CreateObject("e")->AddComponent<OnlyUpdate>(), "e");
  // Makes the fixed step as long as the frames used below, so each frame has one FixedUpdate pass.
  // A step of 0.02 s would be longer than a 1/60 s frame, and the first frame would have none.
  world.GetTime().fixedDeltaTime = 1.0f / 60;

  struct Case {
    const char* what;
    std::function<void()> before;
    std::vector<std::string> trace;
  };
  // Start runs just before the component's own turn in the update pass, so "Sc" is followed by
  // "Uc" before "Sd" appears. Components without an Update, such as "a", still get their Start
  // there. The fixed pass and then the late pass follow, each in creation order.
  const std::vector<Case> cases = {
      {"first frame: every Start, then the hooks", [] {},
       {"Sa", "Sb", "Sc", "Uc", "Sd", "Se", "Ue", "Fc", "Fd", "Lb", "Lc"}},
      {"a later frame: only the filled-in hooks", [] {}, {"Uc", "Ue", "Fc", "Fd", "Lb", "Lc"}},
      {"switched off and on again, in another order",
       [&] {
         // Everything goes off and returns in the order e, a, c, d, b, yet the expected trace is
         // that of an ordinary later frame: creation order, and no second Start.
         for (Traced* t : all) t->SetEnabled(false);
         for (int i : {4, 0, 2, 3, 1}) all[static_cast<size_t>(i)]->SetEnabled(true);
       },
       {"Uc", "Ue", "Fc", "Fd", "Lb", "Lc"}},
      {"objects switched off and on", [&] {
         for (Traced* t : all) t->GetGameObject()->SetActive(false);
         for (Traced* t : all) t->GetGameObject()->SetActive(true);
       },
       {"Uc", "Ue", "Fc", "Fd", "Lb", "Lc"}},
  };
  for (const Case& c : cases) {
    // The trace is cleared after the change, so only what the frame itself does is compared. The
    // cases share one world, and the one that expects Start has to come first.
    c.before();
    trace.clear();
    world.Step(1.0 / 60);
    EXPECT_EQ(trace, c.trace) << c.what;
  }
  // A hook every component has still reaches them all.
  trace.clear();
  // The hook is delivered during this call, with no step needed, and it also reaches "a", which
  // has no per-frame hook.
  world.SetApplicationPaused(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"Pa", "Pb", "Pc", "Pd", "Pe"}));
}

TEST(UpdatePasses, AnEmptyUpdateCalledBeforeStartStillLetsItStart) {
  World world{std::make_unique<TestClock>()};
  std::vector<std::string> trace;
  GameObject* g = world.CreateObject("late");
  // Switched off before the component is added, so that nothing has run on it when its Update is
  // called by hand.
  g->SetActive(false);
  auto* t = g->AddComponent<OnlyLate>();
  t->trace = &trace;
  t->id = "x";
  t->Update();  // someone drives the empty hook by hand before the object is on
  g->SetActive(true);
  world.Step(1.0 / 60);
  // The manual call must neither count as a start nor take the component out of the passes: its
  // first active frame still gives Start and then LateUpdate.
  EXPECT_EQ(trace, (std::vector<std::string>{"Sx", "Lx"}));
}

}  // namespace
