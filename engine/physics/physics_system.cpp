/*
 * Keeps Bullet's world in step with the colliders and rigid bodies of a game world. Registration
 * only creates entries and raises dirty flags, which a flush acts on before the next step or
 * query. In a step, PreStep saves the pose that the sweep and ReadBack later compare against, and
 * the sweep may shorten a motion before ReadBack copies it to the transforms. Pairs found by the
 * sweep share one map with those gathered afterwards, from which reports are emitted. Bullet holds
 * plain pointers to shapes, objects and actions, so each removal path detaches them before
 * dropping its entries.
 */
#include "engine/physics/physics_system.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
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

#include "engine/physics/physics_system_internal.h"

namespace engine {

using detail::ClampSpin;

namespace {

// Layers of the single colliders inside compound bodies (the broadphase only sees whole bodies).
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  // A shape without a collider or game object has no layer to test, so the pair is let through.
  auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
  auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
  if (!c0 || !c1 || !c0->GetGameObject() || !c1->GetGameObject()) return true;
  return Physics::LayersCollide(c0->GetGameObject()->Layer(), c1->GetGameObject()->Layer());
}

// Contacts on triangle meshes get the mesh's face normal at inner edges.
bool AdjustMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                       const btCollisionObjectWrapper* w1, int partId1, int index1) {
  // btAdjustInternalEdgeContacts expects the triangle's wrapper first, with the part and index of
  // that same side, hence the swapped arguments in the two branches.
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
  else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
    btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0);
  return true;
}

// Sweeps of a fast body against solid things: the closest hit that the body moves into.
struct SolidSweep : btCollisionWorld::ClosestConvexResultCallback {
  SolidSweep(const btVector3& from, const btVector3& to, const NativeObject& self)
      : ClosestConvexResultCallback(from, to), m_Self(self), m_Motion(to - from) {}
  // Replaces Bullet's own group and mask test. Both sides must accept each other's layer, and the
  // null check on owner keeps two ownerless objects from passing as one body.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const NativeObject* o = InfoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!o || o->trigger) return false;
    if (o->owner && o->owner == m_Self.owner) return false;
    return (m_Self.collideMask & o->layerBits) && (o->collideMask & m_Self.layerBits);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Bullet may hand over the normal in the space of the object hit; it must be in world space
    // before it is compared with the motion. For a motion of (0,-2,0) a floor normal (0,1,0) gives
    // -2 and counts, while a sideways motion gives 0 and is skipped. A skipped hit leaves the
    // closest fraction alone, so a surface further on can still be found.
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
  // Despite its name, m_hitPointLocal is in world space for convex sweeps. The closest fraction is
  // never lowered here, so Bullet does not cut off triggers lying further along, and one trigger
  // may be listed more than once.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    if (const NativeObject* o = InfoOf(r.m_hitCollisionObject)) hits.push_back({o->collider, ToGlm(r.m_hitPointLocal)});
    return 1;  // keep going: collect all
  }
  const NativeObject& m_Self;
  std::vector<std::pair<Collider*, Vector3>> hits;
};

}  // namespace

PhysicsSystem::PhysicsSystem() : m_Impl(std::make_unique<Impl>()) {
  btDiscreteDynamicsWorld& w = m_Impl->world;
  w.getPairCache()->setOverlapFilterCallback(&m_Impl->filter);
  // Static pieces only move when game code moves them; their boxes are refreshed then.
  w.setForceUpdateAllAabbs(false);
  // Every overlap is pushed apart by position only: no velocity is added, so resting and
  // touching bodies do not drift off, and the per-body push-out limit covers all of it.
  w.getSolverInfo().m_splitImpulse = 1;
  // Bullet counts penetration as a negative distance and uses the split impulse at or below this
  // threshold, so with 0 even an overlap of 0.001 is handled that way.
  w.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  w.setGravity(ToBt(Physics::Gravity()));
  // These three callbacks are globals of Bullet shared by every world in the process, so they must
  // not depend on one particular system.
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
  gContactAddedCallback = &AdjustMeshContact;
  m_SettingsVersion = Physics::SettingsVersion();
}

PhysicsSystem::~PhysicsSystem() {
  btDiscreteDynamicsWorld& w = m_Impl->world;
  // Actions are not owned here: the world and this list hold only pointers, so an action must stay
  // alive until it is removed.
  for (auto& [action, owner] : m_Impl->actions) w.removeAction(action);
  m_Impl->actions.clear();
  for (auto& b : m_Bodies) {
    RemoveFromWorld(*b);
    // The compound belongs to the component but its child shapes to the collider entries, which
    // die with this system. Taking them out leaves no dangling pointers in a component that
    // outlives it.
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
  // May be called again on the same world: Register ignores components that already belong to this
  // system.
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
  // Adding the same action twice would make Bullet run it twice per step.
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
  // The index points at the entry itself, which stays put when the vector of unique_ptr grows or
  // shrinks.
  m_ColliderIndex[collider] = e.get();
  m_Colliders.push_back(std::move(e));
  // Nothing reaches Bullet yet; the next Flush picks the new entry up through these flags.
  m_AnyDirty = true;
  m_AttachmentsDirty = true;
}

void PhysicsSystem::Unregister(Collider* collider) {
  auto it = m_ColliderIndex.find(collider);
  if (it == m_ColliderIndex.end()) return;
  ColliderEntry* e = it->second;
  // Done while the collider is still registered. The second argument asks for the end of its pairs
  // to be reported, which Forget does not want.
  EndPairsOf(collider, true);
  RemoveFromWorld(*e);
  if (e->body) {
    // The compound keeps a plain pointer to this shape, so it has to go before the entry is erased
    // below. The body is marked dirty because it has lost a part of its shape.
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
  // Reports already queued, or in the middle of delivery, may still name the collider. They are
  // flagged instead of erased, so the lists keep their layout even if this is called while one is
  // being walked.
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
  // Actions go first, since they work on the body that is about to leave the world.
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
  // The colliders outlive their body. They are cut loose and marked dirty so that the next Flush
  // sets them up without it.
  for (ColliderEntry* c : b->children) {
    c->body = nullptr;
    c->attached = nullptr;
    c->c->m_Attached = nullptr;
    c->dirty = true;
  }
  // Catches colliders that point to this body without being among its children, which would
  // otherwise keep a pointer to it.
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
  // A component that is not registered is ignored, so a parameter change on a disabled one costs
  // nothing.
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
    // Exact comparison is enough, because ReadBack stores the very values the transform returned.
    // A difference therefore means that something else moved the object.
    bool moved = !b.posed || pos != b.lastPos || rot != b.lastRot;
    // Bullet places a body by its centre of mass, not by the transform's origin: position (10,0,0)
    // with offset (0,1,0) and no rotation gives (10,1,0). ReadBack undoes this.
    btTransform xf = MakeTransform(pos + rot * rb->m_ComScaled, rot);
    if (rb->m_IsKinematic) {
      // Bullet derives a kinematic body's velocity from where it was to where it is now.
      body->setWorldTransform(xf);
      // On the first placement the old pose must match the new one, or the jump from the initial
      // pose would count as velocity.
      if (!b.posed) body->setInterpolationWorldTransform(xf);
    } else if (moved) {
      body->setWorldTransform(xf);
      body->setInterpolationWorldTransform(xf);
      // Wakes a sleeping body, which would otherwise hang where it was put.
      body->activate(true);
    }
    // The world does not refresh the boxes of inactive objects by itself, so queries would look
    // for a moved one in its old place.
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
    // These objects sit at the collider's centre, scaled as it was when the shape was built.
    // FixedStep marks a collider for rebuilding when its scale has changed.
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
    // Taken before the solver runs: the sweep starts from this pose, and ReadBack uses it to tell
    // whether the body moved.
    b.before = body->getWorldTransform();
    if (rb->m_IsKinematic) continue;
    // Set anew each step, so a change of global gravity or of the body's own switch takes effect
    // at once.
    body->setGravity(rb->m_UseGravity ? ToBt(Physics::Gravity()) : btVector3(0, 0, 0));
    // Speed 10 with drag 0.5 and dt 0.02 becomes 9.9. The lower bound of 0 keeps a very large drag
    // from turning the motion round: drag 100 would give a factor of -1.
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

    // Only a centre that moved further than the core's radius is checked. With radius 0.5, a speed
    // of 60 and dt 0.02 make 1.2, so that body is swept.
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
      // The ray follows the centre, but the core's front is one radius ahead, so the ray is longer
      // by that much and the radius comes off the hit distance. With len 2, radius 0.5 and a hit
      // at 1.3, the fraction is 0.4. A surface nearer than the radius gives 0, not a step
      // backwards.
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
        // Only the origin is pulled back; the rotation the solver found stays.
        btTransform clamped = body->getWorldTransform();
        clamped.setOrigin(from + motion * f);
        body->setWorldTransform(clamped);
        body->setInterpolationWorldTransform(clamped);
        // An inelastic stop on the surface: the next step's contacts take over from there.
        btScalar n2 = normal.length2();
        if (n2 > 0) {
          btVector3 n = normal / std::sqrt(n2);
          btVector3 v = body->getLinearVelocity();
          // Just the part of the velocity going into the surface is removed: (3,-20,0) against a
          // floor normal of (0,1,0) leaves (3,0,0), so the body can slide on.
          btScalar into = v.dot(n);
          if (into < 0) body->setLinearVelocity(v - n * into);
        }
        w.updateSingleAabb(body);
        // The trigger sweep below must cover only the path really travelled, not the part beyond
        // the surface that stopped the body.
        to = clamped.getOrigin();
        ++m_SweepClamps;
      }
    }

    motion = to - from;
    len = motion.length();
    // The first child stands for the whole body in the pair made below, so a body without children
    // is left out.
    if (len > b.triggerRadius && !b.children.empty()) {
      btSphereShape shell(b.triggerRadius);
      TriggerSweep sweep(self);
      w.convexSweepTest(&shell, btTransform(b.before.getRotation(), from), btTransform(b.before.getRotation(), to), sweep);
      for (auto& [trigger, point] : sweep.hits) {
        bool touching = false;
        // GatherPairs has not filled the map yet, so this finds pairs from the sweep itself, such
        // as one trigger hit twice.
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
        // Taken from the key, not from trigger and mine, so the contact agrees with whichever
        // collider MakeKey put first.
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
    // A body that did not move is not written back, which spares its transform the rounding of a
    // needless round trip.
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

void PhysicsSystem::FixedStep(World& /*world*/, float dt) {
  auto started = std::chrono::steady_clock::now();
  // Colliders whose layer or world scale changed are rebuilt.
  for (auto& cp : m_Colliders) {
    ColliderEntry& c = *cp;
    GameObject* g = c.c->GetGameObject();
    // Only flags are raised here; the Flush below does the work, before transforms are pushed to
    // what it has built.
    if (c.layer != g->Layer() || g->GetTransform().LossyScale() != c.builtScale) {
      c.dirty = true;
      m_AnyDirty = true;
    }
  }
  Flush();
  PushTransforms();
  PreStep(dt);
  // Stays set through the sweep as well, since the rays cast there must not flush or push
  // transforms.
  m_Stepping = true;
  // With zero substeps Bullet advances by exactly dt in one go, without collecting leftover time
  // or interpolating poses.
  m_Impl->world.stepSimulation(dt, 0, dt);
  std::map<PairKey, PairState> current;
  SweepFastBodies(current);
  m_Stepping = false;
  TraceStep();
  ReadBack();
  GatherPairs(current);
  EmitReports(current);
  ++m_StepCount;
  // The time covers the whole step, including rebuilding, sweeps and gathering reports, not just
  // Bullet's share.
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
  // The variable is read once, at the first step of the process, and all worlds then write to the
  // same file.
  static FILE* trace = [] {
    const char* path = std::getenv("QUELLAR_PHYSICS_TRACE");
    return path && *path ? std::fopen(path, "w") : nullptr;
  }();
  if (!trace) return;
  const btCollisionObjectArray& objects = m_Impl->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btRigidBody* b = btRigidBody::upcast(objects[i]);
    // Sleeping bodies have no line, so an index can be missing from a step. It is the slot in
    // Bullet's object array, which may change when objects are removed.
    if (!b || b->isStaticOrKinematicObject() || !b->isActive()) continue;
    const btVector3& p = b->getWorldTransform().getOrigin();
    const btVector3& v = b->getLinearVelocity();
    const btVector3& w = b->getAngularVelocity();
    // The step count is raised only after this call, so the first step is written as 0.
    std::fprintf(trace, "%lld %d p %a %a %a v %a %a %a w %a %a %a\n", static_cast<long long>(m_StepCount), i,
                 static_cast<double>(p.x()), static_cast<double>(p.y()), static_cast<double>(p.z()),
                 static_cast<double>(v.x()), static_cast<double>(v.y()), static_cast<double>(v.z()),
                 static_cast<double>(w.x()), static_cast<double>(w.y()), static_cast<double>(w.z()));
  }
  // Flushed after each step, so the trace is complete up to the last step even if the process
  // dies.
  std::fflush(trace);
}

}  // namespace engine
