/*
 * Keeps the tree of game objects and moves it on frame by frame, delivering component hooks and
 * tearing down what was destroyed. A component enters the live lists just before OnEnable and
 * leaves them just before OnDisable, and each pass walks such a list in creation order. Frame lets
 * systems begin, runs Update, routines, fixed steps, LateUpdate, rendering and end-of-frame
 * routines, and frees queued objects last, so pointers queued earlier in the frame stay valid
 * through its passes. Exceptions from component hooks are caught and logged per call, so one
 * failing component does not end a pass.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/world_internal.h"

namespace engine {

namespace {
World* g_Current = nullptr;

// Makes `world` the current one for a scope; then the one before is current again (`world` stays
// when there was none).
class CurrentWorldScope {
 public:
  explicit CurrentWorldScope(World* world) : m_World(world), m_Previous(g_Current) { g_Current = world; }
  ~CurrentWorldScope() { g_Current = m_Previous ? m_Previous : m_World; }
  CurrentWorldScope(const CurrentWorldScope&) = delete;
  CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

 private:
  World* m_World;
  World* m_Previous;
};
}  // namespace

World::World(std::unique_ptr<Clock> clock, uint64_t seed)
    : m_Clock(clock ? std::move(clock) : std::make_unique<SteadyClock>()), m_Random(seed) {
  // Without this reading the first frame's delta would be the clock's whole value instead of the
  // time since construction.
  m_LastClock = m_Clock->Now();
  g_Current = this;
}

World::~World() {
  m_Closing = true;
  World* previous = g_Current;
  g_Current = this;
  // Routine frames go before the objects, while whatever their locals point at still exists.
  for (auto& r : m_Routines) r->DestroyFrames();
  m_Routines.clear();
  // Tear down in reverse creation order so services outlive the objects that use them.
  while (!m_Roots.empty()) DestroyNow(m_Roots.back().get());
  // Systems go after the objects, because DestroyNow still calls OnObjectDestroyed on them.
  for (auto& e : m_Systems) e.system.reset();  // in frame order
  m_Systems.clear();
  g_Current = previous == this ? nullptr : previous;
}

World* World::Current() { return g_Current; }
void World::MakeCurrent() { g_Current = this; }

// Rethrows the exception in flight to sort it by type; with none being handled, the bare throw
// would terminate the program. Catch clauses are tried in order, so GameException comes first to
// get its Kind() into the log.
void LogCurrentException(const char* what) {
  try {
    throw;
  } catch (const GameException& e) {
    Log::Error("{0}: {1} (in {2})", e.Kind(), e.what(), what);
  } catch (const std::exception& e) {
    Log::Error("Exception: {0} (in {1})", e.what(), what);
  } catch (...) {
    Log::Error("Unknown exception (in {0})", what);
  }
}

namespace {
// Guard without a std::function, for the per-component hooks of the frame passes.
template <typename F>
void Guarded(const char* what, F&& fn) {
  try {
    fn();
  } catch (...) {
    LogCurrentException(what);
  }
}
}  // namespace

bool World::Guard(const char* what, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    LogCurrentException(what);
  }
  return false;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(this, std::move(name));
  GameObject* raw = obj.get();
  if (parent) {
    raw->m_Parent = parent;
    // A new child takes over its parent's current activity, so one made under an inactive parent
    // starts inactive in the hierarchy.
    raw->m_ActiveInHierarchy = parent->m_ActiveInHierarchy;
    parent->m_Children.push_back(std::move(obj));
    parent->RefreshChildView();
  } else {
    m_Roots.push_back(std::move(obj));
    RefreshRootView();
  }
  return raw;
}

// The view is a raw-pointer copy of m_Roots that the searches walk, so it must be rebuilt after
// each change to m_Roots. Rebuilding invalidates iterators of a loop over the view.
void World::RefreshRootView() {
  m_RootView.clear();
  m_RootView.reserve(m_Roots.size());
  for (auto& r : m_Roots) m_RootView.push_back(r.get());
}

// Only queues; null, destroyed or already queued objects are ignored. A parent and its child may
// both be queued, since DestroyNow drops the child's entry when the parent goes first.
void World::Destroy(GameObject* object) {
  if (!object || object->m_Destroyed) return;
  if (std::find(m_PendingDestroy.begin(), m_PendingDestroy.end(), object) == m_PendingDestroy.end())
    m_PendingDestroy.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->m_Destroyed) return;
  if (std::find(m_PendingComponentDestroy.begin(), m_PendingComponentDestroy.end(), component) ==
      m_PendingComponentDestroy.end())
    m_PendingComponentDestroy.push_back(component);
}

void World::DestroyImmediate(GameObject* object) {
  if (!object || object->m_Destroyed) return;
  DestroyNow(object);
}

void World::DestroyNow(GameObject* object) {
  // Hooks first, over the whole subtree, then free.
  std::vector<GameObject*> subtree;
  // Lists a parent before its children, so the hooks below run from the target downwards.
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    subtree.push_back(g);
    for (auto& c : g->m_Children) collect(c.get());
  };
  collect(object);
  // Every component of the subtree is disabled before the first OnDestroy, so OnDisable hooks
  // still find their neighbours undestroyed.
  for (GameObject* g : subtree) {
    StopRoutinesOf(g);
    for (auto& c : g->m_Components) DisableComponent(c.get());
  }
  for (GameObject* g : subtree) {
    for (auto& c : g->m_Components) {
      // A component that never awoke gets no OnDestroy. Guard swallows exceptions, so the
      // destroyed flag is set even when the hook throws.
      if (c->m_Awoken && !c->m_Destroyed) Guard("OnDestroy", [&] { c->OnDestroy(); });
      c->m_Destroyed = true;
    }
    ForEachSystem([&](System& s) { s.OnObjectDestroyed(*this, *g); });
    g->m_Destroyed = true;
    ++g->m_ComponentsVersion;
    ++m_ComponentsEpoch;
  }
  // Pending lists must not keep pointers into the freed subtree.
  m_PendingDestroy.erase(std::remove_if(m_PendingDestroy.begin(), m_PendingDestroy.end(),
                                        [&](GameObject* g) {
                                          return std::find(subtree.begin(), subtree.end(), g) != subtree.end();
                                        }),
                         m_PendingDestroy.end());
  // Reads m_Destroyed through the queued pointers, so this has to happen before the subtree is
  // freed below.
  m_PendingComponentDestroy.erase(
      std::remove_if(m_PendingComponentDestroy.begin(), m_PendingComponentDestroy.end(),
                     [](Component* c) { return c->m_Destroyed; }),
      m_PendingComponentDestroy.end());
  auto& list = object->m_Parent ? object->m_Parent->m_Children : m_Roots;
  GameObject* parent = object->m_Parent;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == object; });
  if (it != list.end()) {
    // Unlinked first and freed last: when the destructors run, neither the owning list nor its
    // view holds the object any more.
    std::unique_ptr<GameObject> doomed = std::move(*it);
    list.erase(it);
    if (parent) parent->RefreshChildView();
    else RefreshRootView();
    doomed.reset();
  }
}

// Both loops take the newest entry first and run until empty, so what a hook adds to the queue
// being drained goes in the same call. A component queued by a hook of the object loop waits for
// the next flush, unless its object is torn down first.
void World::FlushDestroyed() {
  while (!m_PendingComponentDestroy.empty()) {
    Component* c = m_PendingComponentDestroy.back();
    m_PendingComponentDestroy.pop_back();
    if (c->m_Destroyed) continue;
    StopRoutinesOf(c);
    DisableComponent(c);
    if (c->m_Awoken) Guard("OnDestroy", [&] { c->OnDestroy(); });
    c->m_Destroyed = true;
    // The owner is read now because the erase below frees the component.
    GameObject* owner = c->m_GameObject;
    ++owner->m_ComponentsVersion;
    ++m_ComponentsEpoch;
    auto& comps = owner->m_Components;
    comps.erase(std::remove_if(comps.begin(), comps.end(), [&](auto& u) { return u.get() == c; }), comps.end());
  }
  while (!m_PendingDestroy.empty()) {
    GameObject* g = m_PendingDestroy.back();
    m_PendingDestroy.pop_back();
    if (!g->m_Destroyed) DestroyNow(g);
  }
}

GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/UI/Menu" loses its leading slash, gives the root name "UI" and asks that root for the
    // child "Menu"; "/UI" has no slash left and yields the root itself. When roots share a name,
    // the next one is tried if the path fails or ends at an inactive object.
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto* r : m_RootView) {
      if (r->m_Destroyed || r->m_Name != rootName) continue;
      GameObject* g = slash == std::string_view::npos ? r : r->FindChild(path.substr(slash + 1));
      if (g && g->ActiveInHierarchy()) return g;
    }
    return nullptr;
  }
  // Depth first, a parent before its children. An inactive object hides its whole subtree, even
  // children that are active themselves.
  std::function<GameObject*(GameObject*)> search = [&](GameObject* g) -> GameObject* {
    if (g->m_Destroyed || !g->m_ActiveSelf) return nullptr;
    if (g->m_Name == nameOrPath) return g;
    for (auto* c : g->m_ChildView)
      if (auto* f = search(c)) return f;
    return nullptr;
  };
  for (auto* r : m_RootView)
    if (auto* f = search(r)) return f;
  return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
  for (auto* r : m_RootView) {
    if (r->m_Destroyed) continue;
    if (r->m_Name == name) return r;
    if (auto* d = r->FindDescendant(name)) return d;
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  // Gathers every match before taking the first, so the cost is a full walk of the active objects.
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    if (g->m_Destroyed || !g->m_ActiveSelf) return;
    if (g->m_Tag == tag) out.push_back(g);
    for (auto* c : g->m_ChildView) walk(c);
  };
  for (auto* r : m_RootView) walk(r);
  return out;
}

// Only the roots' scene names are compared; children go with their root. The objects stay until
// the next flush.
void World::UnloadScene(const std::string& sceneName) {
  std::vector<GameObject*> doomed;
  for (auto* r : m_RootView)
    if (r->m_Scene == sceneName) doomed.push_back(r);
  for (auto* g : doomed) Destroy(g);
}

void World::ActivateTree(GameObject* root) {
  if (root && !root->m_Destroyed && root->ActiveInHierarchy()) root->PropagateActivity(true);
}

// ---------------------------------------------------------------- component hooks

void World::RegisterComponent(Component* c) {
  // Numbers only grow, and the live lists are sorted by them, so a component needs its number
  // before it can join a list.
  c->m_Sequence = m_NextSequence++;
  ++m_ComponentsEpoch;
}

namespace {
// Both argument orders are needed: lower_bound passes the entry first, upper_bound the value
// first.
struct BySequence {
  template <typename E>
  bool operator()(const E& e, uint64_t s) const { return e.sequence < s; }
  template <typename E>
  bool operator()(uint64_t s, const E& e) const { return s < e.sequence; }
};
}  // namespace

void World::ListInsert(LiveList& list, Component* c) {
  auto& live = list.entries;
  // The newest component is simply appended; no entry changes its index, so the version stays.
  if (live.empty() || live.back().sequence < c->m_Sequence) {
    live.push_back({c->m_Sequence, c});
    return;
  }
  auto it = std::lower_bound(live.begin(), live.end(), c->m_Sequence, BySequence{});
  // The slot may be a hole left by ListRemove; refilling it moves nothing either.
  if (it != live.end() && it->sequence == c->m_Sequence) {
    if (!it->component) --list.holes;
    it->component = c;
    return;
  }
  // With entries 3, 7, 9 and a new 5, the entries 7 and 9 shift by one, so the version tells
  // running passes to find their place again.
  live.insert(it, {c->m_Sequence, c});
  ++list.version;
}

void World::ListRemove(LiveList& list, const Component* c) {
  auto& live = list.entries;
  auto it = std::lower_bound(live.begin(), live.end(), c->m_Sequence, BySequence{});
  if (it == live.end() || it->sequence != c->m_Sequence || !it->component) return;
  // Nulling instead of erasing keeps the indexes of a running pass valid.
  it->component = nullptr;
  ++list.holes;
}

void World::ListCompact(LiveList& list) {
  std::erase_if(list.entries, [](const LiveEntry& e) { return e.component == nullptr; });
  list.holes = 0;
  ++list.version;
}

void World::LiveInsert(Component* c) {
  ListInsert(m_Live, c);
  // Start comes in the Update pass: a component not started yet joins it whatever its hooks.
  if (!c->m_Started || !(c->m_EmptyHooks & Component::kEmptyUpdate)) ListInsert(m_LiveUpdate, c);
  // A component enabled again stays out of the lists whose hook it is already known to leave
  // empty.
  if (!(c->m_EmptyHooks & Component::kEmptyFixedUpdate)) ListInsert(m_LiveFixed, c);
  if (!(c->m_EmptyHooks & Component::kEmptyLateUpdate)) ListInsert(m_LiveLate, c);
}

void World::LiveRemove(Component* c) {
  for (LiveList* list : {&m_Live, &m_LiveUpdate, &m_LiveFixed, &m_LiveLate}) ListRemove(*list, c);
}

void World::AwakeComponent(Component* c) {
  if (c->m_Awoken || c->m_Destroyed) return;
  // Set before the hook, so a nested call cannot run Awake twice and a throwing Awake is not
  // retried.
  c->m_Awoken = true;
  Guarded("Awake", [&] { c->Awake(); });
}

void World::EnableComponent(Component* c) {
  if (c->m_EnabledCalled || c->m_Destroyed || !c->m_Enabled) return;
  c->m_EnabledCalled = true;
  // Listed before OnEnable runs, so a hook that disables its own component finds the entry to
  // remove.
  LiveInsert(c);
  Guarded("OnEnable", [&] { c->OnEnable(); });
}

void World::DisableComponent(Component* c) {
  if (!c->m_EnabledCalled) return;
  c->m_EnabledCalled = false;
  LiveRemove(c);
  Guarded("OnDisable", [&] { c->OnDisable(); });
}

template <typename F>
void World::ForEachLive(LiveList& list, F&& fn) {
  // Slots are reused when a component comes back before the next compaction.
  auto& live = list.entries;
  // Compacts once more than a quarter of the slots are holes: of 10 entries, 3 holes do (12 > 10)
  // and 2 do not. It moves entries, so it waits until no pass is under way.
  if (m_LivePasses == 0 && list.holes > 0 && list.holes * 4 > live.size()) ListCompact(list);
  ++m_LivePasses;
  // Components created during the pass wait for the next frame; one enabled during the pass is
  // visited when it comes later in creation order.
  const uint64_t end = m_NextSequence;
  uint64_t version = list.version;
  size_t i = 0;
  while (i < live.size()) {
    // A copy, because a hook may grow the vector and leave a reference dangling.
    const LiveEntry e = live[i];
    if (e.sequence >= end) break;
    Component* c = e.component;
    if (c && !c->m_Destroyed && c->m_Enabled && c->m_GameObject->ActiveInHierarchy()) fn(c);
    if (list.version != version) {
      version = list.version;  // entries moved: go on after this one
      // If 4 joins 3, 5, 9 while 5 is being visited, 5 moves from index 1 to 2; a plain increment
      // would visit it again. The search gives index 3, so 9 is next and 4 is passed over.
      i = static_cast<size_t>(std::upper_bound(live.begin(), live.end(), e.sequence, BySequence{}) - live.begin());
    } else {
      ++i;
    }
  }
  --m_LivePasses;
}

void World::InsertSystem(std::unique_ptr<System> system) {
  SystemPhase phase = system->Phase();
  // upper_bound places the system behind those of equal phase, which keeps the order of adding
  // within a phase.
  auto at = std::upper_bound(m_Systems.begin(), m_Systems.end(), phase,
                             [](SystemPhase p, const SystemEntry& e) { return p < e.phase; });
  m_Systems.insert(at, SystemEntry{phase, std::move(system)});
  ++m_SystemsVersion;
}

std::vector<const System*> World::Systems() const {
  std::vector<const System*> out;
  for (auto& e : m_Systems) out.push_back(e.system.get());
  return out;
}

template <typename F>
void World::ForEachSystem(F&& fn) {
  // A hook may add a system: one of a later phase joins this pass, one of an earlier phase waits for
  // the next. Entries move on insertion, so the walk finds its place again by pointer.
  size_t i = 0;
  while (i < m_Systems.size()) {
    System* current = m_Systems[i].system.get();
    uint64_t version = m_SystemsVersion;
    fn(*current);
    if (m_SystemsVersion != version) {
      // If a hook of the system at index 2 adds one at index 1, the running system is now at 3,
      // and the walk goes on from 4.
      for (size_t j = 0; j < m_Systems.size(); ++j)
        if (m_Systems[j].system.get() == current) i = j;
    }
    ++i;
  }
}

// ---------------------------------------------------------------- frame loop

void World::Frame() {
  CurrentWorldScope current(this);
  m_InFrame = true;

  double now = m_Clock->Now();
  double realDt = std::max(0.0, now - m_LastClock);
  m_LastClock = now;
  m_Time.unscaledDeltaTime = static_cast<float>(realDt);
  m_Time.unscaledTime = now;
  m_Time.realtimeSinceStartup = now;
  // The cap applies before the scale and only to game time; the unscaled delta keeps its full
  // length.
  float dt = static_cast<float>(std::min(realDt, static_cast<double>(Time::kMaximumDeltaTime))) * m_Time.timeScale;
  m_Time.deltaTime = dt;
  m_Time.time += dt;
  ++m_Time.frameCount;

  ForEachSystem([&](System& s) { Guard("BeginFrame", [&] { s.BeginFrame(*this); }); });

  ForEachLive(m_LiveUpdate, [&](Component* c) {
    if (!c->m_Started) {
      c->m_Started = true;
      Guarded("Start", [&] { c->Start(); });
      // Start may have disabled or destroyed the component, in which case Update must not follow.
      if (c->m_Destroyed || !c->IsActiveAndEnabled()) return;
    }
    Guarded("Update", [&] { c->Update(); });
    // The bit is known only after the hook has run once, hence the test after the call.
    if (c->m_EmptyHooks & Component::kEmptyUpdate) ListRemove(m_LiveUpdate, c);
  });

  RunRoutines(false);

  m_FixedAccumulator += dt;
  const double fixed = m_Time.fixedDeltaTime;
  // With a step of 0.02 and a delta of 0.05, two steps run and 0.01 carries over to the next
  // frame. The small tolerance lets a sum that rounding left just below a step count as whole. The
  // step must be positive for the loop to end.
  while (m_FixedAccumulator + 1e-9 >= fixed) {
    m_FixedAccumulator -= fixed;
    // During a step, hooks read the fixed clock through the ordinary time and deltaTime; the
    // frame's own values are put back after it.
    double frameTime = m_Time.time;
    float frameDelta = m_Time.deltaTime;
    m_Time.inFixedStep = true;
    m_Time.fixedTime += fixed;
    m_Time.time = m_Time.fixedTime;
    m_Time.deltaTime = static_cast<float>(fixed);
    ForEachLive(m_LiveFixed, [&](Component* c) {
      // A component enabled after the Update pass has not had its Start yet and waits for the next
      // frame.
      if (!c->m_Started) return;
      Guarded("FixedUpdate", [&] { c->FixedUpdate(); });
      if (c->m_EmptyHooks & Component::kEmptyFixedUpdate) ListRemove(m_LiveFixed, c);
    });
    ForEachSystem([&](System& s) { Guard("FixedStep", [&] { s.FixedStep(*this, static_cast<float>(fixed)); }); });
    m_Time.inFixedStep = false;
    m_Time.time = frameTime;
    m_Time.deltaTime = frameDelta;
  }
  ForEachSystem([&](System& s) { Guard("AfterFixedSteps", [&] { s.AfterFixedSteps(*this); }); });

  ForEachLive(m_LiveLate, [&](Component* c) {
    if (!c->m_Started) return;
    Guarded("LateUpdate", [&] { c->LateUpdate(); });
    if (c->m_EmptyHooks & Component::kEmptyLateUpdate) ListRemove(m_LiveLate, c);
  });

  ForEachSystem([&](System& s) { Guard("Render", [&] { s.Render(*this); }); });

  RunRoutines(true);
  FlushDestroyed();
  m_InFrame = false;
}

void World::Step(double seconds) {
  if (auto* test = dynamic_cast<TestClock*>(m_Clock.get())) test->Advance(seconds);
  Frame();
}

void World::StepFrames(int frames, double seconds) {
  for (int i = 0; i < frames && !m_QuitRequested; ++i) Step(seconds);
}

bool World::RunUntil(const std::function<bool()>& condition, double maxSeconds, double frameSeconds) {
  double start = m_Clock->Now();
  while (!condition()) {
    // The condition is tested before the first step, so one that already holds runs no frame. With
    // a TestClock, a limit of 0.05 and frames of 0.02, three frames run before giving up.
    if (m_Clock->Now() - start >= maxSeconds || m_QuitRequested) return condition();
    Step(frameSeconds);
  }
  return true;
}

template <typename F>
void World::Broadcast(const char* what, F&& hook) {
  CurrentWorldScope current(this);
  // Walks the full list, as the per-hook lists lack components whose frame hooks are empty.
  ForEachLive(m_Live, [&](Component* c) { Guard(what, [&] { hook(*c); }); });
}

void World::SetApplicationPaused(bool paused) {
  Broadcast("OnApplicationPause", [&](Component& c) { c.OnApplicationPause(paused); });
}

void World::SaveApplicationState() {
  Broadcast("OnApplicationSave", [](Component& c) { c.OnApplicationSave(); });
}

void World::ApplicationQuit() {
  Broadcast("OnApplicationQuit", [](Component& c) { c.OnApplicationQuit(); });
  RequestQuit();
}

}  // namespace engine
