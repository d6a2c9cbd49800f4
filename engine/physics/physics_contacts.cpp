// Contact pairs after each step and their delivery to components as enter and exit calls.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system_internal.h"

namespace engine {

using detail::PairAllowed;

namespace {

// A contact starts when the shapes are this close; once started it lasts while Bullet keeps any
// point for the pair, so resting contacts do not flicker between begin and end.
constexpr float kContactStartDistance = 0.005f;

}  // namespace

// Orders the two by serial number, so serials 7 and 3 give the key (3, 7) whichever body Bullet
// lists first.
PhysicsSystem::PairKey PhysicsSystem::MakeKey(Collider* a, Collider* b) {
  if (a->SerialId() > b->SerialId()) std::swap(a, b);
  return PairKey{a->SerialId(), b->SerialId(), a, b};
}

// Collects the touching collider pairs of this moment into the given map. It reads m_Pairs only to
// know which pairs were already touching; EmitReports replaces that set afterwards.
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
    // A body's contact carries the child index in its compound, which matches the children list.
    // An index out of range falls back to the first child.
    return index >= 0 && index < static_cast<int>(ch.size()) ? ch[static_cast<size_t>(index)]->c : ch.front()->c;
  };
  auto velocityAt = [](const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    // Static pieces and triggers are not rigid bodies in Bullet and count as standing still.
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
    // One manifold covers two Bullet objects, and a compound can touch with several colliders, so
    // each point is assigned to its own pair.
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      Collider* c0 = colliderOf(o0, p.m_index0);
      Collider* c1 = colliderOf(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      // A body's filter merges the layers of its children, so this exact pair may still be
      // excluded.
      if (!Physics::LayersCollide(c0->GetGameObject()->Layer(), c1->GetGameObject()->Layer())) continue;
      PairKey key = MakeKey(c0, c1);
      bool known = m_Pairs.count(key) > 0;
      float startAt = trigger ? 0.0f : kContactStartDistance;
      // A gap of 0.01 does not start a collision but keeps a known one going. A trigger starts
      // only at zero distance or overlap. Once one point has started the pair, its later points
      // are taken at any distance.
      if (!known && p.getDistance() > startAt && !pairs.count(key)) continue;
      PairState& s = pairs[key];
      s.trigger = trigger;
      bool flip = key.a != c0;  // the key's first collider is on body 1
      // Bullet's normal points from body 1 towards body 0, and the stored one must point towards
      // key.a, so it turns round when key.a is on body 1.
      btVector3 normal = flip ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      btVector3 mid = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
      ContactPoint cp;
      cp.point = ToGlm(mid);
      cp.normal = ToGlm(normal);
      cp.separation = p.getDistance();
      cp.thisCollider = key.a;
      cp.otherCollider = key.b;
      // Only the first point sets the velocity; the impulse below adds up over all points.
      if (s.contacts.empty()) {
        btVector3 rel = velocityAt(o0, mid) - velocityAt(o1, mid);
        s.relativeVelocity = ToGlm(flip ? -rel : rel);
      }
      s.contacts.push_back(cp);
      s.impulse += cp.normal * p.getAppliedImpulse();
    }
  }
}

// Compares the new set with the last one: a pair missing now ends, a pair not there before begins,
// and one in both gives no report. Ends are queued ahead of begins.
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
      // Copied rather than moved, because the state is about to become the remembered one.
      r.contacts = state.contacts;
      r.relativeVelocity = state.relativeVelocity;
      r.impulse = state.impulse;
      m_Queue.push_back(std::move(r));
    }
  // Has to come last, as both loops compare with the previous set.
  m_Pairs = std::move(current);
}

// Forgets each pair the collider takes part in. With report false they vanish without an exit
// call.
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
    // Erasing invalidates the iterator, so the loop goes on from the one returned.
    it = m_Pairs.erase(it);
  }
}

void PhysicsSystem::AfterFixedSteps(World& /*world*/) {
  if (m_Queue.empty()) return;
  // The queue is emptied before delivery, because a hook may queue new reports, for example
  // through EndPairsOf. Those wait for the next call and do not disturb the loop.
  m_Delivering = std::move(m_Queue);
  m_Queue.clear();
  for (size_t i = 0; i < m_Delivering.size(); ++i) Deliver(m_Delivering[i]);
  m_Delivering.clear();
}

// Tells both sides in turn, first the components on the collider's own object, then those on its
// rigid body's object if that is a different one.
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
      // The report is stored as seen by r.a, so the second side gets velocity, impulse and normals
      // negated: a normal of (0, 1, 0) arrives as (0, -1, 0).
      float s = side == 0 ? 1.0f : -1.0f;
      collision.relativeVelocity = r.relativeVelocity * s;
      collision.impulse = r.impulse * s;
      // A copy for each side, since the loop below rewrites the points.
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
      // Hooks may add components, which could invalidate a loop over the live list, so the
      // pointers are copied first.
      std::vector<Component*> components;
      for (auto& c : target->Components()) components.push_back(c.get());
      for (Component* c : components) {
        // Checked again before each component, in case the hook just run has set it.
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
}  // namespace engine
