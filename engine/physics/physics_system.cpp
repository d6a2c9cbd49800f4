#include "engine/physics/physics_system.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/native_object.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::MakeTransform;
using detail::NativeObject;
using detail::ToBt;
using detail::ToGlm;

namespace {

// A contact starts when the shapes are this close; once started it lasts while Bullet keeps any
// point for the pair, so resting contacts do not flicker between begin and end.
constexpr float kContactStartDistance = 0.005f;
// Rays and sweeps need finite ends.
constexpr float kMaxQueryDistance = 1.0e6f;

const NativeObject* InfoOf(const btCollisionObject* o) {
  return o ? static_cast<const NativeObject*>(o->getUserPointer()) : nullptr;
}

uint32_t LayerBit(int layer) { return layer >= 0 && layer < Layers::kCount ? (1u << layer) : 0u; }

bool PairAllowed(const NativeObject& a, const NativeObject& b) {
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

// Layers of the single colliders inside compound bodies (the broadphase only sees whole bodies).
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
  auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
  if (!c0 || !c1 || !c0->GetGameObject() || !c1->GetGameObject()) return true;
  return Physics::LayersCollide(c0->GetGameObject()->Layer(), c1->GetGameObject()->Layer());
}

// Contacts on triangle meshes get the mesh's face normal at inner edges.
bool AdjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                       const btCollisionObjectWrapper* w1, int partId1, int index1) {
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0);
  return true;
}

void ClampSpin(btRigidBody& rb, float maxSpin) {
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

// Sweeps of a fast body against solid things: the closest hit that the body moves into.
struct SolidSweep : btCollisionWorld::ClosestConvexResultCallback {
  SolidSweep(const btVector3& from, const btVector3& to, const NativeObject& self)
      : ClosestConvexResultCallback(from, to), m_Self(self), m_Motion(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const NativeObject* o = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o || o->trigger) return false;
    if (o->owner && o->owner == m_Self.owner) return false;
    return (m_Self.collideMask & o->layerBits) && (o->collideMask & m_Self.layerBits);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Moving along or away from the surface: not a hit (a body sliding on the ground keeps going).
    if (n.dot(m_Motion) >= -1e-4f * m_Motion.length()) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const NativeObject& m_Self;
  btVector3 m_Motion;
};

// Every trigger a fast body passes through in one step.
struct TriggerSweep : btCollisionWorld::ConvexResultCallback {
  explicit TriggerSweep(const NativeObject& self) : m_Self(self) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const NativeObject* o = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o || !o->trigger || !o->collider) return false;
    if (o->owner && o->owner == m_Self.owner) return false;
    return (m_Self.collideMask & o->layerBits) && (o->collideMask & m_Self.layerBits);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    if (const NativeObject* o = InfoOf(r.m_hitCollisionObject)) hits.push_back({o->collider, ToGlm(r.m_hitPointLocal)});
    return 1;  // keep going: collect all
  }
  const NativeObject& m_Self;
  std::vector<std::pair<Collider*, Vector3>> hits;
};

struct CandidateCollector : btBroadphaseRayCallback {
  CandidateCollector(const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    btScalar len = dir.length();
    dir = len > 0 ? dir / len : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<btCollisionObject*> objects;
};

// Exact ray against a box (Bullet's iterative ray cast misses on very large, thin boxes).
bool RayBox(const btVector3& from, const btVector3& to, const btVector3& h, btScalar& t, btVector3& normal) {
  btVector3 d = to - from;
  btScalar tmin = 0, tmax = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < btScalar(1e-12)) {
      if (from[i] < -h[i] || from[i] > h[i]) return false;
      continue;
    }
    btScalar inv = btScalar(1) / d[i];
    btScalar t1 = (-h[i] - from[i]) * inv, t2 = (h[i] - from[i]) * inv;
    btScalar s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  if (axis < 0) return false;  // the ray starts inside
  t = tmin;
  normal = btVector3(0, 0, 0);
  normal[axis] = sign;
  return true;
}

bool RaySphere(const btVector3& from, const btVector3& to, const btVector3& c, btScalar r, btScalar& t) {
  btVector3 d = to - from, f = from - c;
  btScalar a = d.dot(d), b = 2 * d.dot(f), cc = f.dot(f) - r * r;
  if (cc < 0 || a <= 0) return false;
  btScalar disc = b * b - 4 * a * cc;
  if (disc < 0) return false;
  t = (-b - std::sqrt(disc)) / (2 * a);
  return t >= 0 && t <= 1;
}

}  // namespace

// ---------------------------------------------------------------- entries

struct PhysicsSystem::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  LimitingSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::vector<std::pair<btActionInterface*, Rigidbody*>> actions;
};

struct PhysicsSystem::ColliderEntry {
  Collider* c = nullptr;
  detail::ShapeBuild build;
  std::unique_ptr<btCollisionObject> object;  // its own Bullet object: static, or a trigger
  NativeObject info;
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

PhysicsSystem::PhysicsSystem() : m_Impl(std::make_unique<Impl>()) {
  btDiscreteDynamicsWorld& w = m_Impl->world;
  w.getPairCache()->setOverlapFilterCallback(&m_Impl->filter);
  // Static pieces only move when game code moves them; their boxes are refreshed then.
  w.setForceUpdateAllAabbs(false);
  // Every overlap is pushed apart by position only: no velocity is added, so resting and
  // touching bodies do not drift off, and the per-body push-out limit covers all of it.
  w.getSolverInfo().m_splitImpulse = 1;
  w.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  w.setGravity(ToBt(Physics::Gravity()));
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
  gContactAddedCallback = &AdjustMeshContact;
  m_SettingsVersion = Physics::SettingsVersion();
}

PhysicsSystem::~PhysicsSystem() {
  btDiscreteDynamicsWorld& w = m_Impl->world;
  for (auto& [action, owner] : m_Impl->actions) w.removeAction(action);
  m_Impl->actions.clear();
  for (auto& b : m_Bodies) {
    RemoveFromWorld(*b);
    while (b->rb->m_Shape->getNumChildShapes() > 0)
      b->rb->m_Shape->removeChildShapeByIndex(b->rb->m_Shape->getNumChildShapes() - 1);
    b->rb->m_System = nullptr;
  }
  for (auto& c : m_Colliders) {
    RemoveFromWorld(*c);
    c->c->m_System = nullptr;
    c->c->m_Attached = nullptr;
  }
}

PhysicsSystem* PhysicsSystem::Of(const World* world) { return world ? world->GetSystem<PhysicsSystem>() : nullptr; }

PhysicsSystem* PhysicsSystem::Install(World& world) {
  PhysicsSystem* system = Of(&world);
  if (!system) system = world.AddSystem(std::make_unique<PhysicsSystem>());
  for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>())
    if (rb->IsActiveAndEnabled()) system->Register(rb);
  for (Collider* c : world.FindObjectsOfType<Collider>())
    if (c->IsActiveAndEnabled()) system->Register(c);
  return system;
}

btDiscreteDynamicsWorld* PhysicsSystem::NativeWorld() const { return &m_Impl->world; }

void PhysicsSystem::AddAction(btActionInterface* action, Rigidbody* owner) {
  if (!action || HasAction(action)) return;
  m_Impl->world.addAction(action);
  m_Impl->actions.emplace_back(action, owner);
}

void PhysicsSystem::RemoveAction(btActionInterface* action) {
  auto& list = m_Impl->actions;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == action; });
  if (it == list.end()) return;
  m_Impl->world.removeAction(action);
  list.erase(it);
}

bool PhysicsSystem::HasAction(const btActionInterface* action) const {
  for (auto& p : m_Impl->actions)
    if (p.first == action) return true;
  return false;
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Register(Collider* collider) {
  if (!collider || collider->m_System == this) return;
  auto e = std::make_unique<ColliderEntry>();
  e->c = collider;
  collider->m_System = this;
  m_ColliderIndex[collider] = e.get();
  m_Colliders.push_back(std::move(e));
  m_AnyDirty = true;
  m_AttachmentsDirty = true;
}

void PhysicsSystem::Unregister(Collider* collider) {
  auto it = m_ColliderIndex.find(collider);
  if (it == m_ColliderIndex.end()) return;
  ColliderEntry* e = it->second;
  EndPairsOf(collider, true);
  RemoveFromWorld(*e);
  if (e->body) {
    e->body->rb->m_Shape->removeChildShape(e->build.shape.get());
    auto& ch = e->body->children;
    ch.erase(std::remove(ch.begin(), ch.end(), e), ch.end());
    e->body->dirty = true;
    m_AnyDirty = true;
  }
  collider->m_System = nullptr;
  collider->m_Attached = nullptr;
  m_ColliderIndex.erase(it);
  m_Colliders.erase(std::find_if(m_Colliders.begin(), m_Colliders.end(), [&](auto& u) { return u.get() == e; }));
}

void PhysicsSystem::Forget(Collider* collider) {
  EndPairsOf(collider, false);
  for (auto* list : {&m_Queue, &m_Delivering})
    for (Report& r : *list)
      if (r.a == collider || r.b == collider) r.dead = true;
}

void PhysicsSystem::Register(Rigidbody* body) {
  if (!body || body->m_System == this) return;
  auto e = std::make_unique<BodyEntry>();
  e->rb = body;
  body->m_System = this;
  m_BodyIndex[body] = e.get();
  m_Bodies.push_back(std::move(e));
  m_AnyDirty = true;
  m_AttachmentsDirty = true;
}

void PhysicsSystem::Unregister(Rigidbody* body) {
  auto it = m_BodyIndex.find(body);
  if (it == m_BodyIndex.end()) return;
  BodyEntry* b = it->second;
  auto& actions = m_Impl->actions;
  for (auto a = actions.begin(); a != actions.end();) {
    if (a->second == body) {
      m_Impl->world.removeAction(a->first);
      a = actions.erase(a);
    } else {
      ++a;
    }
  }
  RemoveFromWorld(*b);
  while (body->m_Shape->getNumChildShapes() > 0) body->m_Shape->removeChildShapeByIndex(body->m_Shape->getNumChildShapes() - 1);
  for (ColliderEntry* c : b->children) {
    c->body = nullptr;
    c->attached = nullptr;
    c->c->m_Attached = nullptr;
    c->dirty = true;
  }
  for (auto& c : m_Colliders)
    if (c->attached == body) {
      c->attached = nullptr;
      c->c->m_Attached = nullptr;
      c->dirty = true;
    }
  body->m_System = nullptr;
  m_BodyIndex.erase(it);
  m_Bodies.erase(std::find_if(m_Bodies.begin(), m_Bodies.end(), [&](auto& u) { return u.get() == b; }));
  m_AnyDirty = true;
  m_AttachmentsDirty = true;
}

void PhysicsSystem::MarkDirty(Collider* collider) {
  auto it = m_ColliderIndex.find(collider);
  if (it == m_ColliderIndex.end()) return;
  it->second->dirty = true;
  m_AnyDirty = true;
}

void PhysicsSystem::MarkDirty(Rigidbody* body) {
  auto it = m_BodyIndex.find(body);
  if (it == m_BodyIndex.end()) return;
  it->second->dirty = true;
  m_AnyDirty = true;
}

// ---------------------------------------------------------------- building

void PhysicsSystem::ResolveAttachments() {
  m_AttachmentsDirty = false;
  for (auto& e : m_Colliders) {
    Rigidbody* found = nullptr;
    for (GameObject* g = e->c->GetGameObject(); g && !found; g = g->Parent())
      for (Rigidbody* rb : g->GetComponents<Rigidbody>())
        if (m_BodyIndex.count(rb)) {
          found = rb;
          break;
        }
    if (found != e->attached) {
      e->attached = found;
      e->dirty = true;
      m_AnyDirty = true;
    }
    e->c->m_Attached = found;
  }
}

void PhysicsSystem::Flush() {
  if (m_Stepping) return;
  if (m_SettingsVersion != Physics::SettingsVersion()) {
    m_SettingsVersion = Physics::SettingsVersion();
    for (auto& c : m_Colliders) c->dirty = true;
    for (auto& b : m_Bodies) b->dirty = true;
    m_AnyDirty = true;
  }
  if (m_AttachmentsDirty) ResolveAttachments();
  if (!m_AnyDirty) return;
  m_AnyDirty = false;
  for (auto& c : m_Colliders)
    if (c->dirty) RebuildCollider(*c);
  for (auto& b : m_Bodies)
    if (b->dirty) RebuildBody(*b);
}

void PhysicsSystem::RebuildCollider(ColliderEntry& e) {
  e.dirty = false;
  Collider* c = e.c;
  GameObject* g = c->GetGameObject();
  if (e.body) {
    e.body->rb->m_Shape->removeChildShape(e.build.shape.get());
    auto& ch = e.body->children;
    ch.erase(std::remove(ch.begin(), ch.end(), &e), ch.end());
    e.body->dirty = true;
    e.body = nullptr;
  }
  RemoveFromWorld(e);

  e.builtScale = g->GetTransform().LossyScale();
  e.layer = g->Layer();
  e.build = c->BuildShape(e.builtScale);
  e.posed = false;
  if (!e.build.shape) {
    if (!e.warnedEmpty) Log::Error("Collider on '{0}' has no shape (empty mesh?); it is ignored.", g->Name());
    e.warnedEmpty = true;
    return;
  }
  e.build.shape->setUserPointer(c);
  e.standalone = !e.attached || c->IsTrigger();
  if (e.attached && !c->IsTrigger() && !c->IsConvex()) {
    Log::Warning("Mesh collider on '{0}' moves with a rigid body but is not convex; it stays static.", g->Name());
    e.standalone = true;
  }

  e.info = NativeObject{};
  e.info.collider = c;
  e.info.owner = e.standalone && !c->IsTrigger() ? nullptr : e.attached;
  e.info.trigger = c->IsTrigger();
  e.info.layerBits = LayerBit(e.layer);
  e.info.collideMask = Physics::GetLayerCollisionMask(e.layer);

  if (e.standalone) {
    if (!e.object) e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.build.shape.get());
    int flags = e.info.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (e.info.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (e.build.edges) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    e.object->setCollisionFlags(flags);
    e.object->setFriction(c->Material().friction);
    e.object->setRestitution(c->Material().bounciness);
    e.object->setUserPointer(&e.info);
    // Triggers riding on a body are moved every step; plain static pieces sleep until moved.
    e.object->forceActivationState(e.info.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    AddToWorld(e);
  } else if (BodyEntry* b = m_BodyIndex.count(e.attached) ? m_BodyIndex[e.attached] : nullptr) {
    e.body = b;
    b->dirty = true;
    m_AnyDirty = true;
  }
}

void PhysicsSystem::RebuildBody(BodyEntry& b) {
  b.dirty = false;
  Rigidbody* rb = b.rb;
  btRigidBody* body = rb->m_Body.get();
  btCompoundShape* compound = rb->m_Shape.get();
  RemoveFromWorld(b);
  while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);

  // Children in registration order so that runs repeat exactly.
  b.children.clear();
  for (auto& c : m_Colliders)
    if (c->body == &b) b.children.push_back(c.get());

  Transform& t = rb->GetTransform();
  Vector3 pos = t.Position();
  Quaternion rot = t.Rotation();
  Quaternion inv = glm::inverse(rot);
  std::vector<Vector3> centers;
  float volume = 0.0f;
  Vector3 weighted(0.0f);
  for (ColliderEntry* c : b.children) {
    Transform& ct = c->c->GetTransform();
    Vector3 world = ct.Position() + ct.Rotation() * (c->c->Center() * c->builtScale);
    Vector3 local = inv * (world - pos);
    centers.push_back(local);
    float v = std::max(c->build.volume, 1e-6f);
    volume += v;
    weighted += local * v;
  }
  Vector3 com(0.0f);
  if (rb->m_CenterOfMassSet) com = rb->m_CenterOfMass * t.LossyScale();
  else if (volume > 0) com = weighted / volume;
  rb->m_ComScaled = com;

  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderEntry* c = b.children[i];
    Quaternion localRot = glm::normalize(inv * c->c->GetTransform().Rotation());
    compound->addChildShape(MakeTransform(centers[i] - com, localRot), c->build.shape.get());
  }
  rb->m_HasShape = !b.children.empty();
  if (rb->m_HasShape) {
    compound->recalculateLocalAabb();
    body->setCollisionShape(compound);
    btVector3 inertia(0, 0, 0);
    compound->calculateLocalInertia(1.0f, inertia);
    rb->m_LocalInertia = glm::max(ToGlm(inertia), Vector3(1e-4f));
    // The swept core must stay inside the body around its centre of mass (which content may
    // put low in the chassis): half the shortest way from the centre to the bounds.
    btVector3 lo, hi;
    compound->getAabb(btTransform::getIdentity(), lo, hi);
    float inside = 1e9f;
    for (int i = 0; i < 3; ++i) inside = std::min({inside, static_cast<float>(hi[i]), static_cast<float>(-lo[i])});
    b.sweepRadius = std::clamp(0.5f * inside, 0.02f, 10.0f);
    Vector3 h = ToGlm(hi - lo) * 0.5f;
    float e[3] = {h.x, h.y, h.z};
    std::sort(e, e + 3);
    b.triggerRadius = std::clamp(e[1], 0.05f, 20.0f);
    const PhysicsMaterial& m = b.children.front()->c->Material();
    body->setFriction(m.friction);
    body->setRestitution(m.bounciness);
  } else {
    body->setCollisionShape(rb->m_EmptyShape.get());
  }

  NativeObject& n = rb->m_Native;
  n.body = rb;
  n.owner = rb;
  n.collider = nullptr;
  n.trigger = false;
  n.dynamic = !rb->m_IsKinematic;
  n.layerBits = 0;
  n.collideMask = 0;
  for (ColliderEntry* c : b.children) {
    n.layerBits |= LayerBit(c->layer);
    n.collideMask |= Physics::GetLayerCollisionMask(c->layer);
  }
  if (b.children.empty()) {
    n.layerBits = LayerBit(rb->GetGameObject()->Layer());
    n.collideMask = Physics::GetLayerCollisionMask(rb->GetGameObject()->Layer());
  }
  n.maxDepenetrationVelocity = rb->m_MaxDepenetrationVelocity;
  n.maxAngularVelocity = rb->m_MaxAngularVelocity;
  body->setUserPointer(&n);
  rb->ApplyMassProps();
  rb->ApplyFactors();
  b.posed = false;
  AddToWorld(b);
}

void PhysicsSystem::AddToWorld(ColliderEntry& e) {
  if (e.inWorld || !e.object) return;
  m_Impl->world.addCollisionObject(e.object.get(), 1, -1);
  e.inWorld = true;
}

void PhysicsSystem::RemoveFromWorld(ColliderEntry& e) {
  if (!e.inWorld) return;
  m_Impl->world.removeCollisionObject(e.object.get());
  e.inWorld = false;
}

void PhysicsSystem::AddToWorld(BodyEntry& b) {
  if (b.rb->m_InWorld) return;
  m_Impl->world.addRigidBody(b.rb->m_Body.get(), 1, -1);
  b.rb->m_InWorld = true;
}

void PhysicsSystem::RemoveFromWorld(BodyEntry& b) {
  if (!b.rb->m_InWorld) return;
  m_Impl->world.removeRigidBody(b.rb->m_Body.get());
  b.rb->m_InWorld = false;
}

// ---------------------------------------------------------------- stepping

void PhysicsSystem::PushTransforms() {
  btDiscreteDynamicsWorld& w = m_Impl->world;
  for (auto& bp : m_Bodies) {
    BodyEntry& b = *bp;
    Rigidbody* rb = b.rb;
    if (!rb->m_InWorld) continue;
    btRigidBody* body = rb->m_Body.get();
    Transform& t = rb->GetTransform();
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    bool moved = !b.posed || pos != b.lastPos || rot != b.lastRot;
    btTransform xf = MakeTransform(pos + rot * rb->m_ComScaled, rot);
    if (rb->m_IsKinematic) {
      // Bullet derives a kinematic body's velocity from where it was to where it is now.
      body->setWorldTransform(xf);
      if (!b.posed) body->setInterpolationWorldTransform(xf);
    } else if (moved) {
      body->setWorldTransform(xf);
      body->setInterpolationWorldTransform(xf);
      body->activate(true);
    }
    if (moved) w.updateSingleAabb(body);
    b.posed = true;
    b.lastPos = pos;
    b.lastRot = rot;
  }
  for (auto& cp : m_Colliders) {
    ColliderEntry& c = *cp;
    if (!c.inWorld) continue;
    Transform& t = c.c->GetTransform();
    Vector3 pos = t.Position();
    Quaternion rot = t.Rotation();
    if (c.posed && pos == c.lastPos && rot == c.lastRot) continue;
    btTransform xf = MakeTransform(pos + rot * (c.c->Center() * c.builtScale), rot);
    c.object->setWorldTransform(xf);
    c.object->setInterpolationWorldTransform(xf);
    w.updateSingleAabb(c.object.get());
    c.posed = true;
    c.lastPos = pos;
    c.lastRot = rot;
  }
}

void PhysicsSystem::PreStep(float dt) {
  for (auto& bp : m_Bodies) {
    BodyEntry& b = *bp;
    Rigidbody* rb = b.rb;
    if (!rb->m_InWorld) continue;
    btRigidBody* body = rb->m_Body.get();
    b.before = body->getWorldTransform();
    if (rb->m_IsKinematic) continue;
    body->setGravity(rb->m_UseGravity ? ToBt(Physics::Gravity()) : btVector3(0, 0, 0));
    if (rb->m_Drag > 0) body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - rb->m_Drag * dt));
    if (rb->m_AngularDrag > 0)
      body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1.0f - rb->m_AngularDrag * dt));
    ClampSpin(*body, rb->m_MaxAngularVelocity);
  }
}

void PhysicsSystem::SweepFastBodies(std::map<PairKey, PairState>& pairs) {
  btDiscreteDynamicsWorld& w = m_Impl->world;
  for (auto& bp : m_Bodies) {
    BodyEntry& b = *bp;
    Rigidbody* rb = b.rb;
    if (!rb->m_InWorld || rb->m_IsKinematic || rb->m_DetectionMode != CollisionDetectionMode::Continuous) continue;
    btRigidBody* body = rb->m_Body.get();
    btVector3 from = b.before.getOrigin();
    btVector3 to = body->getWorldTransform().getOrigin();
    btVector3 motion = to - from;
    btScalar len = motion.length();
    const NativeObject& self = rb->m_Native;

    if (len > b.sweepRadius) {
      btScalar f = 1;
      btVector3 normal(0, 0, 0);
      // The body's core (a sphere inside it) must not cross any surface it moves into.
      btSphereShape core(b.sweepRadius);
      btTransform a(b.before.getRotation(), from), z(b.before.getRotation(), to);
      SolidSweep sweep(from, to, self);
      w.convexSweepTest(&core, a, z, sweep);
      if (sweep.hasHit() && sweep.m_closestHitFraction < f) {
        f = sweep.m_closestHitFraction;
        normal = sweep.m_hitNormalWorld;
      }
      // Ray backup: exact against boxes of any size, where the iterative sweep can miss.
      RaycastHit hit;
      Vector3 dir = ToGlm(motion / len);
      if (Raycast(ToGlm(from), dir, len + b.sweepRadius, &hit, self.collideMask, QueryTriggerInteraction::Ignore, rb) &&
          glm::dot(hit.normal, dir) < 0) {
        btScalar fr = std::max(btScalar(0), (hit.distance - b.sweepRadius) / len);
        if (fr < f) {
          f = fr;
          normal = ToBt(hit.normal);
        }
      }
      if (f < 1) {
        btTransform clamped = body->getWorldTransform();
        clamped.setOrigin(from + motion * f);
        body->setWorldTransform(clamped);
        body->setInterpolationWorldTransform(clamped);
        // An inelastic stop on the surface: the next step's contacts take over from there.
        btScalar n2 = normal.length2();
        if (n2 > 0) {
          btVector3 n = normal / std::sqrt(n2);
          btVector3 v = body->getLinearVelocity();
          btScalar into = v.dot(n);
          if (into < 0) body->setLinearVelocity(v - n * into);
        }
        w.updateSingleAabb(body);
        to = clamped.getOrigin();
        ++m_SweepClamps;
      }
    }

    motion = to - from;
    len = motion.length();
    if (len > b.triggerRadius && !b.children.empty()) {
      btSphereShape shell(b.triggerRadius);
      TriggerSweep sweep(self);
      w.convexSweepTest(&shell, btTransform(b.before.getRotation(), from), btTransform(b.before.getRotation(), to), sweep);
      for (auto& [trigger, point] : sweep.hits) {
        bool touching = false;
        for (ColliderEntry* c : b.children)
          if (pairs.count(MakeKey(trigger, c->c))) touching = true;
        if (touching) continue;
        Collider* mine = b.children.front()->c;
        PairKey key = MakeKey(trigger, mine);
        PairState& s = pairs[key];
        s.trigger = true;
        ContactPoint cp;
        cp.point = point;
        cp.normal = Vector3(0.0f);
        cp.thisCollider = key.a;
        cp.otherCollider = key.b;
        s.contacts.push_back(cp);
      }
    }
  }
}

void PhysicsSystem::ReadBack() {
  for (auto& bp : m_Bodies) {
    BodyEntry& b = *bp;
    Rigidbody* rb = b.rb;
    if (!rb->m_InWorld || rb->m_IsKinematic) continue;
    btRigidBody* body = rb->m_Body.get();
    const btTransform& xf = body->getWorldTransform();
    if (xf == b.before) continue;
    Quaternion rot = glm::normalize(ToGlm(xf.getRotation()));
    Vector3 pos = ToGlm(xf.getOrigin()) - rot * rb->m_ComScaled;
    Transform& t = rb->GetTransform();
    t.SetPosition(pos);
    t.SetRotation(rot);
    // Remember what the transform actually holds, so only moves by game code count as teleports.
    b.lastPos = t.Position();
    b.lastRot = t.Rotation();
  }
}

PhysicsSystem::PairKey PhysicsSystem::MakeKey(Collider* a, Collider* b) {
  if (a->SerialId() > b->SerialId()) std::swap(a, b);
  return PairKey{a->SerialId(), b->SerialId(), a, b};
}

void PhysicsSystem::GatherPairs(std::map<PairKey, PairState>& pairs) {
  btCollisionDispatcher& d = m_Impl->dispatcher;
  auto colliderOf = [&](const btCollisionObject* o, int index) -> Collider* {
    const NativeObject* n = InfoOf(o);
    if (!n) return nullptr;
    if (n->collider) return n->collider;
    if (!n->body) return nullptr;
    auto it = m_BodyIndex.find(n->body);
    if (it == m_BodyIndex.end() || it->second->children.empty()) return nullptr;
    const auto& ch = it->second->children;
    return index >= 0 && index < static_cast<int>(ch.size()) ? ch[static_cast<size_t>(index)]->c : ch.front()->c;
  };
  auto velocityAt = [](const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    if (!rb) return btVector3(0, 0, 0);
    return rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition());
  };
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const NativeObject* i0 = InfoOf(o0);
    const NativeObject* i1 = InfoOf(o1);
    if (!i0 || !i1 || !PairAllowed(*i0, *i1)) continue;
    bool trigger = i0->trigger || i1->trigger;
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      Collider* c0 = colliderOf(o0, p.m_index0);
      Collider* c1 = colliderOf(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (!Physics::LayersCollide(c0->GetGameObject()->Layer(), c1->GetGameObject()->Layer())) continue;
      PairKey key = MakeKey(c0, c1);
      bool known = m_Pairs.count(key) > 0;
      float startAt = trigger ? 0.0f : kContactStartDistance;
      if (!known && p.getDistance() > startAt && !pairs.count(key)) continue;
      PairState& s = pairs[key];
      s.trigger = trigger;
      bool flip = key.a != c0;  // the key's first collider is on body 1
      btVector3 normal = flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      ContactPoint cp;
      cp.point = ToGlm(mid);
      cp.normal = ToGlm(normal);
      cp.separation = p.getDistance();
      cp.thisCollider = key.a;
      cp.otherCollider = key.b;
      if (s.contacts.empty()) {
        btVector3 rel = velocityAt(o0, mid) - velocityAt(o1, mid);
        s.relativeVelocity = ToGlm(flip ? -rel : rel);
      }
      s.contacts.push_back(cp);
      s.impulse += cp.normal * p.getAppliedImpulse();
    }
  }
}

void PhysicsSystem::EmitReports(std::map<PairKey, PairState>& current) {
  for (auto& [key, state] : m_Pairs)
    if (!current.count(key)) {
      Report r;
      r.kind = state.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit;
      r.a = key.a;
      r.b = key.b;
      m_Queue.push_back(std::move(r));
    }
  for (auto& [key, state] : current)
    if (!m_Pairs.count(key)) {
      Report r;
      r.kind = state.trigger ? ReportKind::TriggerEnter : ReportKind::CollisionEnter;
      r.a = key.a;
      r.b = key.b;
      r.contacts = state.contacts;
      r.relativeVelocity = state.relativeVelocity;
      r.impulse = state.impulse;
      m_Queue.push_back(std::move(r));
    }
  m_Pairs = std::move(current);
}

void PhysicsSystem::EndPairsOf(const Collider* collider, bool report) {
  for (auto it = m_Pairs.begin(); it != m_Pairs.end();) {
    if (it->first.a != collider && it->first.b != collider) {
      ++it;
      continue;
    }
    if (report) {
      Report r;
      r.kind = it->second.trigger ? ReportKind::TriggerExit : ReportKind::CollisionExit;
      r.a = it->first.a;
      r.b = it->first.b;
      m_Queue.push_back(std::move(r));
    }
    it = m_Pairs.erase(it);
  }
}

void PhysicsSystem::FixedStep(World& /*world*/, float dt) {
  auto started = std::chrono::steady_clock::now();
  // Colliders whose layer or world scale changed are rebuilt.
  for (auto& cp : m_Colliders) {
    ColliderEntry& c = *cp;
    GameObject* g = c.c->GetGameObject();
    if (c.layer != g->Layer() || g->GetTransform().LossyScale() != c.builtScale) {
      c.dirty = true;
      m_AnyDirty = true;
    }
  }
  Flush();
  PushTransforms();
  PreStep(dt);
  m_Stepping = true;
  m_Impl->world.stepSimulation(dt, 0, dt);
  std::map<PairKey, PairState> current;
  SweepFastBodies(current);
  m_Stepping = false;
  TraceStep();
  ReadBack();
  GatherPairs(current);
  EmitReports(current);
  ++m_StepCount;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  m_Times.last = seconds;
  m_Times.total += seconds;
  m_Times.worst = std::max(m_Times.worst, seconds);
  ++m_Times.count;
}

// Comparing two builds (another architecture, compiler or library): QUELLAR_PHYSICS_TRACE=FILE
// writes every moving body's position and velocity after each step, exact to the bit (hex floats),
// so a diff of two traces names the first step and body where the runs part.
void PhysicsSystem::TraceStep() {
  static FILE* trace = [] {
    const char* path = std::getenv("QUELLAR_PHYSICS_TRACE");
    return path && *path ? std::fopen(path, "w") : nullptr;
  }();
  if (!trace) return;
  const btCollisionObjectArray& objects = m_Impl->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btRigidBody* b = btRigidBody::upcast(objects[i]);
    if (!b || b->isStaticOrKinematicObject() || !b->isActive()) continue;
    const btVector3& p = b->getWorldTransform().getOrigin();
    const btVector3& v = b->getLinearVelocity();
    const btVector3& w = b->getAngularVelocity();
    std::fprintf(trace, "%lld %d p %a %a %a v %a %a %a w %a %a %a\n", static_cast<long long>(m_StepCount), i,
                 static_cast<double>(p.x()), static_cast<double>(p.y()), static_cast<double>(p.z()),
                 static_cast<double>(v.x()), static_cast<double>(v.y()), static_cast<double>(v.z()),
                 static_cast<double>(w.x()), static_cast<double>(w.y()), static_cast<double>(w.z()));
  }
  std::fflush(trace);
}

// ---------------------------------------------------------------- reports

void PhysicsSystem::AfterFixedSteps(World& /*world*/) {
  if (m_Queue.empty()) return;
  m_Delivering = std::move(m_Queue);
  m_Queue.clear();
  for (size_t i = 0; i < m_Delivering.size(); ++i) Deliver(m_Delivering[i]);
  m_Delivering.clear();
}

void PhysicsSystem::Deliver(Report& r) {
  for (int side = 0; side < 2; ++side) {
    if (r.dead) return;
    Collider* self = side == 0 ? r.a : r.b;
    Collider* other = side == 0 ? r.b : r.a;
    Collision collision;
    bool isCollision = r.kind == ReportKind::CollisionEnter || r.kind == ReportKind::CollisionExit;
    if (isCollision) {
      collision.collider = other;
      collision.rigidbody = other->AttachedRigidbody();
      collision.gameObject = other->GetGameObject();
      float s = side == 0 ? 1.0f : -1.0f;
      collision.relativeVelocity = r.relativeVelocity * s;
      collision.impulse = r.impulse * s;
      collision.contacts = r.contacts;
      for (ContactPoint& cp : collision.contacts) {
        cp.normal *= s;
        cp.thisCollider = self;
        cp.otherCollider = other;
      }
    }
    GameObject* targets[2] = {self->GetGameObject(), nullptr};
    if (Rigidbody* rb = self->AttachedRigidbody())
      if (rb->GetGameObject() != targets[0]) targets[1] = rb->GetGameObject();
    for (GameObject* target : targets) {
      if (!target || target->IsDestroyed() || !target->ActiveInHierarchy()) continue;
      std::vector<Component*> components;
      for (auto& c : target->Components()) components.push_back(c.get());
      for (Component* c : components) {
        if (r.dead) return;
        if (c->IsDestroyed()) continue;
        switch (r.kind) {
          case ReportKind::CollisionEnter:
            World::Guard("OnCollisionEnter", [&] { c->OnCollisionEnter(collision); });
            break;
          case ReportKind::CollisionExit:
            World::Guard("OnCollisionExit", [&] { c->OnCollisionExit(collision); });
            break;
          case ReportKind::TriggerEnter:
            World::Guard("OnTriggerEnter", [&] { c->OnTriggerEnter(*other); });
            break;
          case ReportKind::TriggerExit:
            World::Guard("OnTriggerExit", [&] { c->OnTriggerExit(*other); });
            break;
        }
      }
    }
  }
}

// ---------------------------------------------------------------- queries

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit,
                            uint32_t layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
  if (!m_Stepping) {
    // Between steps a query sees the world as game code has left it.
    Flush();
    PushTransforms();
  }
  float dirLen = math::Magnitude(direction);
  if (dirLen < 1e-12f || !(maxDistance > 0)) return false;
  Vector3 dir = direction / dirLen;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  CandidateCollector candidates(from, to);
  m_Impl->broadphase.rayTest(from, to, candidates);

  float best = dist;
  RaycastHit found;
  bool any = false;
  std::function<void(btCollisionObject*, const btCollisionShape*, const btTransform&)> test =
      [&](btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf) {
        if (const auto* compound = dynamic_cast<const btCompoundShape*>(shape)) {
          for (int i = 0; i < compound->getNumChildShapes(); ++i)
            test(obj, compound->getChildShape(i), xf * compound->getChildTransform(i));
          return;
        }
        auto* collider = static_cast<Collider*>(shape->getUserPointer());
        if (!collider || !(layerMask & LayerBit(collider->GetGameObject()->Layer()))) return;
        btScalar t = 0;
        btVector3 normal;
        bool ok = false;
        if (const auto* box = dynamic_cast<const btBoxShape*>(shape)) {
          btTransform inv = xf.inverse();
          btVector3 n;
          if (RayBox(inv * from, inv * to, box->getHalfExtentsWithMargin(), t, n)) {
            normal = xf.getBasis() * n;
            ok = true;
          }
        } else if (const auto* sphere = dynamic_cast<const btSphereShape*>(shape)) {
          if (RaySphere(from, to, xf.getOrigin(), sphere->getRadius(), t)) {
            normal = (from + (to - from) * t - xf.getOrigin()).normalized();
            ok = true;
          }
        } else {
          btCollisionWorld::ClosestRayResultCallback cb(from, to);
          btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                          btTransform(btQuaternion::getIdentity(), to), obj, shape, xf, cb);
          if (cb.hasHit()) {
            t = cb.m_closestHitFraction;
            normal = cb.m_hitNormalWorld.normalized();
            ok = true;
          }
        }
        if (!ok) return;
        float d = static_cast<float>(t) * dist;
        if (d > best || (any && d == best)) return;
        best = d;
        any = true;
        found.collider = collider;
        found.rigidbody = collider->AttachedRigidbody();
        found.distance = d;
        found.point = origin + dir * d;
        found.normal = ToGlm(normal);
      };
  for (btCollisionObject* obj : candidates.objects) {
    const NativeObject* n = InfoOf(obj);
    if (!n) continue;
    if (ignore && n->owner == ignore) continue;
    if (n->trigger && triggers == QueryTriggerInteraction::Ignore) continue;
    test(obj, obj->getCollisionShape(), obj->getWorldTransform());
  }
  if (any && hit) *hit = found;
  return any;
}

}  // namespace engine
