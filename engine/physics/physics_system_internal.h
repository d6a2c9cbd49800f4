// Shared between the physics system's source files: the Bullet world, the per-collider and
// per-body bookkeeping, and the filters every file applies the same way.
#pragma once

#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/native_object.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace engine::detail {

inline const NativeObject* InfoOf(const btCollisionObject* o) {
  return o ? static_cast<const NativeObject*>(o->getUserPointer()) : nullptr;
}

inline uint32_t LayerBit(int layer) { return layer >= 0 && layer < Layers::kCount ? (1u << layer) : 0u; }

inline bool PairAllowed(const NativeObject& a, const NativeObject& b) {
  if (a.owner && a.owner == b.owner) return false;  // parts of one body never touch each other
  if (!(a.collideMask & b.layerBits) || !(b.collideMask & a.layerBits)) return false;
  if (a.trigger || b.trigger) return a.owner || b.owner;  // a trigger needs a body on one side
  return a.dynamic || b.dynamic;                          // static and kinematic pieces do not collide
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const NativeObject* a = InfoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const NativeObject* b = InfoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return PairAllowed(*a, *b);
  }
};

inline void ClampSpin(btRigidBody& rb, float maxSpin) {
  if (!std::isfinite(maxSpin)) return;
  btVector3 w = rb.getAngularVelocity();
  btScalar len = w.length();
  if (len > maxSpin && len > 0) rb.setAngularVelocity(w * (maxSpin / len));
}

// The solver caps each body's push-out speed and spin before the step integrates them.
class LimitingSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                         const btContactSolverInfo& info) override {
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
      btSolverBody& sb = m_tmpSolverBodyPool[i];
      if (!sb.m_originalBody) continue;
      const NativeObject* n = InfoOf(sb.m_originalBody);
      if (!n || !std::isfinite(n->maxDepenetrationVelocity)) continue;
      btScalar len = sb.m_pushVelocity.length();
      if (len > n->maxDepenetrationVelocity && len > 0) sb.m_pushVelocity *= n->maxDepenetrationVelocity / len;
    }
    btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
    for (int i = 0; i < numBodies; ++i)
      if (btRigidBody* rb = btRigidBody::upcast(bodies[i]))
        if (const NativeObject* n = InfoOf(rb)) ClampSpin(*rb, n->maxAngularVelocity);
    return r;
  }
};

}  // namespace engine::detail

namespace engine {

// The helpers every part of the physics system uses (the header is the system's own, included only by
// its source files).
using detail::InfoOf;
using detail::LayerBit;
using detail::MakeTransform;
using detail::NativeObject;
using detail::ToBt;
using detail::ToGlm;


struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  detail::LimitingSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  detail::PairFilter filter;
  std::vector<std::pair<btActionInterface*, Rigidbody*>> actions;
};

struct PhysicsSystem::ColliderEntry {
  Collider* c = nullptr;
  detail::ShapeBuild build;
  std::unique_ptr<btCollisionObject> object;  // its own Bullet object: static, or a trigger
  detail::NativeObject info;
  Rigidbody* attached = nullptr;
  BodyEntry* body = nullptr;  // set while it is a child of that body's compound
  bool standalone = false;
  bool inWorld = false;
  bool dirty = true;
  bool posed = false;
  bool warnedEmpty = false;
  int layer = -1;
  Vector3 builtScale{0.0f};
  Vector3 lastPos{0.0f};
  Quaternion lastRot{1, 0, 0, 0};
};

struct PhysicsSystem::BodyEntry {
  Rigidbody* rb = nullptr;
  std::vector<ColliderEntry*> children;
  bool dirty = true;
  bool posed = false;
  Vector3 lastPos{0.0f};
  Quaternion lastRot{1, 0, 0, 0};
  btTransform before;
  float sweepRadius = 0.25f;
  float triggerRadius = 0.5f;
};

}  // namespace engine
