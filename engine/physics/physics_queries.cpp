// Ray queries against colliders, exact for boxes and spheres.
#include <algorithm>
#include <functional>

#include "engine/core/game_object.h"
#include "engine/physics/physics_system_internal.h"

namespace engine {

namespace {

// Rays and sweeps need finite ends.
constexpr float kMaxQueryDistance = 1.0e6f;


// Gathers the objects whose broadphase boxes the ray may touch; no shape is tested here. Bullet's
// rayTest reads the inverse direction, signs and maximum length straight from the base class, so
// the constructor must fill them first.
struct CandidateCollector : btBroadphaseRayCallback {
  CandidateCollector(const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    btScalar len = dir.length();
    dir = len > 0 ? dir / len : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      // An axis the ray does not move along gets a huge value in place of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    // The direction has unit length, so this is the length of the segment: from (0,0,0) to (0,0,5)
    // gives 5.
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
  // Works in the box's own space, centred on the origin, and narrows the range [tmin, tmax] of the
  // ray one axis at a time. From y=5 to y=-5 with half extent 1, t1=0.6 and t2=0.4 are swapped, so
  // the ray enters at 0.4 through the +y face.
  btVector3 d = to - from;
  btScalar tmin = 0, tmax = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either lies outside them for its whole length or is not
    // limited by them.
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

// Solves |f + t*d|² = r² and takes the smaller root, the entry point. From z=-5 to z=5 with r=1 at
// the origin: a=100, b=-100, cc=24, disc=400, t=0.4. A start inside the sphere (cc < 0) is no hit,
// as with boxes.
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

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit,
                            uint32_t layerMask, QueryTriggerInteraction triggers, const Rigidbody* ignore) {
  // SweepFastBodies calls this in mid-step with the flag set; the query must then use the poses
  // the solver left and rebuild nothing.
  if (!m_Stepping) {
    // Between steps a query sees the world as game code has left it.
    Flush();
    PushTransforms();
  }
  float dirLen = math::Magnitude(direction);
  // Written as a negation so that a NaN distance is rejected too.
  if (dirLen < 1e-12f || !(maxDistance > 0)) return false;
  Vector3 dir = direction / dirLen;
  float dist = std::min(maxDistance, kMaxQueryDistance);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  CandidateCollector candidates(from, to);
  m_Impl->broadphase.rayTest(from, to, candidates);

  float best = dist;
  RaycastHit found;
  bool any = false;
  // A std::function, because the lambda calls itself for the children of a compound.
  std::function<void(btCollisionObject*, const btCollisionShape*, const btTransform&)> test =
      [&](btCollisionObject* obj, const btCollisionShape* shape, const btTransform& xf) {
        if (const auto* compound = CachedCast<const btCompoundShape>(shape)) {
          for (int i = 0; i < compound->getNumChildShapes(); ++i)
            test(obj, compound->getChildShape(i), xf * compound->getChildTransform(i));
          return;
        }
        // Layers are checked on the single collider, as the children of one body may lie on
        // different layers.
        auto* collider = static_cast<Collider*>(shape->getUserPointer());
        if (!collider || !(layerMask & LayerBit(collider->GetGameObject()->Layer()))) return;
        btScalar t = 0;
        btVector3 normal;
        bool ok = false;
        if (const auto* box = CachedCast<const btBoxShape>(shape)) {
          // A rigid transform keeps the fraction t unchanged, so only the normal has to be turned
          // back to world space.
          btTransform inv = xf.inverse();
          btVector3 n;
          if (RayBox(inv * from, inv * to, box->getHalfExtentsWithMargin(), t, n)) {
            normal = xf.getBasis() * n;
            ok = true;
          }
        } else if (const auto* sphere = CachedCast<const btSphereShape>(shape)) {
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
        // t is a fraction of the segment: 0.25 of a 40 unit ray is a distance of 10.
        float d = static_cast<float>(t) * dist;
        // A first hit exactly at the end of the ray counts; among equal distances the first one
        // found stays.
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
  // The caller's hit is left untouched on a miss, and may be null when only the answer matters.
  if (any && hit) *hit = found;
  return any;
}

}  // namespace engine
