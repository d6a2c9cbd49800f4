#pragma once
// The world: every loaded object, the frame loop, time, routines, the random source and the
// engine systems (physics, rendering, audio, input) that back-ends plug in.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/cached_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace engine {

/// Where a system's hooks run among the other systems' (docs/frame.md). The world keeps its systems
/// sorted by phase; systems of one phase run in the order they were added.
enum class SystemPhase {
  Platform,      ///< window and app events are pumped (before input is applied)
  Input,         ///< queued and scripted input is applied; pointer presses are routed to widgets
  Widgets,       ///< pointer routing state (the event system)
  Physics,       ///< fixed physics steps; contacts are delivered after them
  Animation,     ///< animators advance after the contacts (clip events call methods here)
  Tweens,        ///< tweens advance after the animators
  Audio,         ///< sound playback moves on
  Culling,       ///< what the cameras see is gathered for drawing
  Presentation,  ///< the frame is drawn and shown
};

/// An engine service stepped by the loop. Back-ends (headless or windowed) implement these.
class System {
 public:
  virtual ~System() = default;
  /// Decides where this system runs relative to the others; read once, when it is added.
  virtual SystemPhase Phase() const = 0;
  /// Start of a frame, before any Update (input is polled here).
  virtual void BeginFrame(World&) {}
  /// One fixed step of `dt` game seconds, after the components' FixedUpdate.
  virtual void FixedStep(World&, float /*dt*/) {}
  /// After the fixed steps of the frame (contacts are delivered here).
  virtual void AfterFixedSteps(World&) {}
  /// After LateUpdate: draw the frame.
  virtual void Render(World&) {}
  /// An object is about to be destroyed (drop references to it).
  virtual void OnObjectDestroyed(World&, GameObject&) {}
};

class World {
 public:
  /// `clock` defaults to the wall clock; tests pass a TestClock.
  explicit World(std::unique_ptr<Clock> clock = nullptr, uint64_t seed = 1);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  /// The world whose frame is running (the last one created otherwise).
  static World* Current();
  void MakeCurrent();

  // Objects.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  /// Destroys the object (and its subtree) at the end of the frame, or at the end of the next frame
  /// when called between frames; hooks run then. FlushDestroyed() tears the pending ones down at once.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  /// Tears down what Destroy() queued, now (tests and tear-down; not from inside the frame's passes).
  void FlushDestroyed();
  /// Destroys at once. Not allowed while the world iterates; prefer Destroy().
  void DestroyImmediate(GameObject* object);
  const std::vector<GameObject*>& RootObjects() const { return m_RootView; }
  /// First active object with this name (a '/' path starts from a root object).
  GameObject* Find(std::string_view nameOrPath) const;
  /// First object with this name, inactive included.
  GameObject* FindIncludingInactive(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto* root : m_RootView)
      if (auto* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* root : m_RootView)
      for (auto* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }
  /// Removes every root object loaded with this scene name.
  void UnloadScene(const std::string& sceneName);
  /// Runs Awake / OnEnable for a tree built while suspended (the content loader builds whole trees
  /// first so that Awake finds siblings and children).
  void ActivateTree(GameObject* root);
  void SuspendActivation(bool suspend) { m_SuspendActivation = suspend; }
  /// Grows whenever a component joins or leaves any object of the world.
  uint64_t ComponentsEpoch() const { return m_ComponentsEpoch; }
  bool ActivationSuspended() const { return m_SuspendActivation; }

  // Frame loop.
  /// One frame, its length read from the clock.
  void Frame();
  /// Headless: advances a TestClock by `seconds` and runs one frame. With another clock it only runs a frame.
  void Step(double seconds);
  /// Steps `frames` frames of `seconds` each.
  void StepFrames(int frames, double seconds = 1.0 / 60.0);
  /// Steps frames until `condition` holds or `maxSeconds` of clock time passed. Returns the condition.
  bool RunUntil(const std::function<bool()>& condition, double maxSeconds, double frameSeconds = 1.0 / 60.0);
  /// The application went to the background (true) or came back (false).
  void SetApplicationPaused(bool paused);
  /// The system may stop the process soon: every component's OnApplicationSave.
  void SaveApplicationState();
  /// The system is ending the process: every component's OnApplicationQuit, then a quit request.
  void ApplicationQuit();
  void RequestQuit() { m_QuitRequested = true; }
  bool QuitRequested() const { return m_QuitRequested; }
  /// True while the world tears itself down: objects that others point at may already be gone.
  bool Closing() const { return m_Closing; }

  Time& GetTime() { return m_Time; }
  const Time& GetTime() const { return m_Time; }
  float TimeScale() const { return m_Time.timeScale; }
  void SetTimeScale(float scale) { m_Time.timeScale = scale < 0 ? 0 : scale; }
  Clock& GetClock() { return *m_Clock; }
  Random& GetRandom() { return m_Random; }

  // Systems.
  template <typename T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    InsertSystem(std::move(system));
    return raw;
  }
  /// The systems in the order their hooks run.
  std::vector<const System*> Systems() const;
  template <typename T>
  T* GetSystem() const {
    for (auto& s : m_Systems)
      if (auto* t = CachedCast<T>(s.system.get())) return t;
    return nullptr;
  }

  // Routines (used through Component::StartRoutine).
  RoutineId StartRoutine(Component* host, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutinesOf(const Component* host);
  void StopRoutinesOf(const GameObject* object);  // the subtree's components
  int RoutineCount() const;

  /// Runs `fn`, logging (not propagating) any exception, naming `what`. Returns false on exception.
  static bool Guard(const char* what, const std::function<void()>& fn);

 private:
  friend class GameObject;
  friend class Component;
  struct RoutineEntry;

  void RegisterComponent(Component* c);
  void AwakeComponent(Component* c);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void RunRoutines(bool endOfFrame);
  bool ResumeRoutine(RoutineEntry& e);  // false when finished or failed
  void InsertSystem(std::unique_ptr<System> system);
  void DestroyNow(GameObject* object);
  void RefreshRootView();
  struct LiveList;
  template <typename F>
  void ForEachLive(LiveList& list, F&& fn);
  template <typename F>
  void ForEachSystem(F&& fn);
  /// Calls `hook` on every enabled component, guarded, with this world current.
  template <typename F>
  void Broadcast(const char* what, F&& hook);

  std::unique_ptr<Clock> m_Clock;
  Time m_Time;
  Random m_Random;
  double m_LastClock = 0.0;
  double m_FixedAccumulator = 0.0;
  std::vector<std::unique_ptr<GameObject>> m_Roots;
  std::vector<GameObject*> m_RootView;
  // The components whose OnEnable was delivered (and OnDisable not yet), in creation order. Leaving
  // nulls the slot; slots are compacted between passes. m_Live holds them all; the Update,
  // FixedUpdate and LateUpdate passes walk lists of their own, which drop a component once its
  // class turns out to leave that hook empty (Component's default hook marks it).
  struct LiveEntry {
    uint64_t sequence;
    Component* component;
  };
  struct LiveList {
    std::vector<LiveEntry> entries;
    size_t holes = 0;
    uint64_t version = 0;  // grows when an entry is inserted before the end
  };
  LiveList m_Live;
  LiveList m_LiveUpdate;
  LiveList m_LiveFixed;
  LiveList m_LiveLate;
  uint64_t m_NextSequence = 1;
  uint64_t m_ComponentsEpoch = 0;
  int m_LivePasses = 0;        // passes under way (hooks may nest a pass)
  void LiveInsert(Component* c);
  void LiveRemove(Component* c);
  static void ListInsert(LiveList& list, Component* c);
  static void ListRemove(LiveList& list, const Component* c);
  static void ListCompact(LiveList& list);
  std::vector<GameObject*> m_PendingDestroy;
  std::vector<Component*> m_PendingComponentDestroy;
  struct SystemEntry {
    SystemPhase phase;
    std::unique_ptr<System> system;
  };
  std::vector<SystemEntry> m_Systems;  // sorted by phase, stable
  uint64_t m_SystemsVersion = 0;       // grows when a system is inserted
  std::vector<std::unique_ptr<RoutineEntry>> m_Routines;
  RoutineId m_NextRoutineId = 1;
  bool m_SuspendActivation = false;
  bool m_Closing = false;
  bool m_QuitRequested = false;
  bool m_InFrame = false;
};

}  // namespace engine
