#pragma once
// The physics world of a World, on Bullet. Stepped at the fixed step; colliders and rigid bodies
// register themselves while enabled. Per step: transforms moved by game code are pushed to
// Bullet, drag and limits are applied, the world steps, fast bodies are swept so they never pass
// through thin ground or props, bodies are read back, and contact begin/end pairs are gathered.
// The gathered reports are delivered to the components of both objects after the frame's
// fixed steps (AfterFixedSteps), never from inside the solver.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"

class btActionInterface;
class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;

class PhysicsSystem : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Physics; }
  PhysicsSystem();
  ~PhysicsSystem() override;

  /// The physics system of a world, or null.
  static PhysicsSystem* Of(const World* world);
  /// Adds a physics system to `world` (or returns the one it has) and takes in the colliders and
  /// bodies that are already active there.
  static PhysicsSystem* Install(World& world);

  void FixedStep(World& world, float dt) override;
  void AfterFixedSteps(World& world) override;

  /// Closest hit along a ray (direction need not be normalised). `ignore`: a body whose
  /// colliders are skipped (a vehicle's own chassis).
  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit,
               uint32_t layerMask = Physics::kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore,
               const Rigidbody* ignore = nullptr);

  // Counters (tests, benchmarks).
  int64_t StepCount() const { return m_StepCount; }
  int BodyCount() const { return static_cast<int>(m_Bodies.size()); }
  int ColliderCount() const { return static_cast<int>(m_Colliders.size()); }
  /// Bodies whose motion the continuous sweep had to shorten, since start.
  int64_t SweepClampCount() const { return m_SweepClamps; }
  /// Contact reports waiting for delivery.
  int PendingReports() const { return static_cast<int>(m_Queue.size()); }
  /// Wall-clock cost of the fixed steps so far (benchmarks, the debug console).
  struct StepTimes {
    double last = 0.0;
    double total = 0.0;
    double worst = 0.0;
    int64_t count = 0;
    double Mean() const { return count > 0 ? total / static_cast<double>(count) : 0.0; }
  };
  const StepTimes& Times() const { return m_Times; }
  void ResetTimes() { m_Times = StepTimes{}; }

  // Engine use.
  btDiscreteDynamicsWorld* NativeWorld() const;
  /// Steps `action` with the world (vehicles). It is removed when `owner` leaves the world.
  void AddAction(btActionInterface* action, Rigidbody* owner);
  void RemoveAction(btActionInterface* action);
  bool HasAction(const btActionInterface* action) const;

  // Registration, called by the components.
  void Register(Collider* collider);
  void Unregister(Collider* collider);
  /// A collider is being destroyed: drop every report that names it.
  void Forget(Collider* collider);
  void Register(Rigidbody* body);
  void Unregister(Rigidbody* body);
  void MarkDirty(Collider* collider);
  void MarkDirty(Rigidbody* body);
  /// Applies registrations and parameter changes now (steps and queries do this themselves).
  void Flush();

 private:
  struct Impl;
  struct ColliderEntry;
  void TraceStep();
  struct BodyEntry;
  enum class ReportKind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };
  struct Report {
    ReportKind kind;
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::vector<ContactPoint> contacts;  // seen from a
    Vector3 relativeVelocity{0.0f};      // of a relative to b
    Vector3 impulse{0.0f};               // on a
    bool dead = false;
  };
  struct PairKey {
    uint64_t sa, sb;
    Collider* a;
    Collider* b;
    bool operator<(const PairKey& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
  };
  struct PairState {
    bool trigger = false;
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity{0.0f};
    Vector3 impulse{0.0f};
  };

  void RebuildCollider(ColliderEntry& e);
  void RebuildBody(BodyEntry& e);
  void CollectChildren(BodyEntry& b);
  void LayOutCompound(BodyEntry& b);
  void FitBodyToShape(BodyEntry& b);
  void FillBodyFilter(BodyEntry& b);
  void ResolveAttachments();
  void AddToWorld(ColliderEntry& e);
  void RemoveFromWorld(ColliderEntry& e);
  void AddToWorld(BodyEntry& e);
  void RemoveFromWorld(BodyEntry& e);
  void PushTransforms();
  void PreStep(float dt);
  void SweepFastBodies(std::map<PairKey, PairState>& pairs);
  void ReadBack();
  void GatherPairs(std::map<PairKey, PairState>& pairs);
  void EmitReports(std::map<PairKey, PairState>& current);
  void EndPairsOf(const Collider* collider, bool report);
  void Deliver(Report& r);
  static PairKey MakeKey(Collider* a, Collider* b);

  std::unique_ptr<Impl> m_Impl;
  std::vector<std::unique_ptr<BodyEntry>> m_Bodies;
  std::vector<std::unique_ptr<ColliderEntry>> m_Colliders;
  std::unordered_map<const Rigidbody*, BodyEntry*> m_BodyIndex;
  std::unordered_map<const Collider*, ColliderEntry*> m_ColliderIndex;
  std::map<PairKey, PairState> m_Pairs;
  std::vector<Report> m_Queue;
  std::vector<Report> m_Delivering;
  bool m_AttachmentsDirty = false;
  bool m_AnyDirty = false;
  bool m_Stepping = false;
  uint64_t m_SettingsVersion = 0;
  int64_t m_StepCount = 0;
  int64_t m_SweepClamps = 0;
  StepTimes m_Times;
};

}  // namespace engine
