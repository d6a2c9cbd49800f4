#pragma once
// Base of everything attached to a game object. The world calls the hooks:
// Awake, OnEnable, Start (before the first Update), Update, FixedUpdate, LateUpdate, OnDisable, OnDestroy.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/weak_handle.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

using RoutineId = int64_t;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  GameObject* GetGameObject() const { return m_GameObject; }
  Transform& GetTransform() const;
  World* GetWorld() const;
  const std::string& Name() const;

  /// A disabled component gets no Update/FixedUpdate/LateUpdate.
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroyed() const { return m_Destroyed; }
  /// What engine::Weak(this) watches (engine/core/weak_handle.h).
  const Life& GetLife() const { return m_Life; }

  /// Starts a routine hosted by this component; it runs at once up to its first wait.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  /// Fills properties from content (scene and template files). Unknown keys are ignored.
  virtual void Deserialize(const nlohmann::json& /*data*/) {}
  /// Delivers a named message (animation clip events, SendMessage). Returns true when handled.
  virtual bool ReceiveMessage(const std::string& /*method*/, const std::string& /*argument*/) { return false; }

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults mark the component so that the world's passes stop calling an empty hook; an
  // override never calls them.
  virtual void Update() { m_EmptyHooks |= kEmptyUpdate; }
  virtual void FixedUpdate() { m_EmptyHooks |= kEmptyFixedUpdate; }
  virtual void LateUpdate() { m_EmptyHooks |= kEmptyLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*pauseStatus*/) {}
  /// The system may stop the process soon (sent to the background, low on memory): write now what
  /// must survive. Runs after the pause hook.
  virtual void OnApplicationSave() {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

 private:
  friend class GameObject;
  friend class World;
  enum HookBits : uint8_t { kEmptyUpdate = 1, kEmptyFixedUpdate = 2, kEmptyLateUpdate = 4 };
  GameObject* m_GameObject = nullptr;
  uint8_t m_EmptyHooks = 0;
  bool m_Enabled = true;
  bool m_Awoken = false;
  bool m_Started = false;
  bool m_EnabledCalled = false;  // OnEnable delivered and OnDisable not yet
  bool m_Destroyed = false;
  Life m_Life;
  uint64_t m_Sequence = 0;  // creation order, for the world's update list
};

}  // namespace engine
