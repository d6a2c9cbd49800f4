// Building the Bullet side of colliders and bodies: shapes, compounds, mass and filters.
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_system_internal.h"

namespace engine {

// Walks from each collider's object up to the root and takes the first rigid body it meets. Only
// bodies registered in m_BodyIndex count, so an unregistered one is passed over in favour of an
// ancestor's.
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
    // Only a changed owner forces a rebuild, which takes the shape out of the old body and puts it
    // into the new one.
    if (found != e->attached) {
      e->attached = found;
      e->dirty = true;
      m_AnyDirty = true;
    }
    e->c->m_Attached = found;
  }
}

// Brings the Bullet side up to date with pending changes. Colliders go before bodies, because
// rebuilding a collider marks the body it leaves or joins, and the body then needs the finished
// shape.
void PhysicsSystem::Flush() {
  // Nothing may be swapped out while Bullet is stepping; the dirty flags stay set for a later
  // call.
  if (m_Stepping) return;
  if (m_SettingsVersion != Physics::SettingsVersion()) {
    m_SettingsVersion = Physics::SettingsVersion();
    // Each object carries a copy of its layer mask, so a new matrix reaches it only through a
    // rebuild.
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
  // The compound holds a raw pointer to the child shape, so the shape must leave it before e.build
  // is replaced and the old shape freed.
  if (e.body) {
    e.body->rb->m_Shape->removeChildShape(e.build.shape.get());
    auto& ch = e.body->children;
    ch.erase(std::remove(ch.begin(), ch.end(), &e), ch.end());
    e.body->dirty = true;
    e.body = nullptr;
  }
  RemoveFromWorld(e);

  // Remembered because LayOutCompound scales the centre offset by the same value the shape was
  // built with.
  e.builtScale = g->GetTransform().LossyScale();
  e.layer = g->Layer();
  e.build = c->BuildShape(e.builtScale);
  e.posed = false;
  // The collider is by now out of both the world and the compound and stays out; the flag keeps
  // the error from repeating at each rebuild.
  if (!e.build.shape) {
    if (!e.warnedEmpty) Log::Error("Collider on '{0}' has no shape (empty mesh?); it is ignored.", g->Name());
    e.warnedEmpty = true;
    return;
  }
  e.build.shape->setUserPointer(c);
  // Solid colliders on a body become children of its compound. Static ones and triggers get a
  // Bullet object of their own.
  e.standalone = !e.attached || c->IsTrigger();
  if (e.attached && !c->IsTrigger() && !c->IsConvex()) {
    Log::Warning("Mesh collider on '{0}' moves with a rigid body but is not convex; it stays static.", g->Name());
    e.standalone = true;
  }

  e.info = NativeObject{};
  e.info.collider = c;
  // Stays null for a non-convex mesh under a body, which is therefore treated as static below. A
  // trigger keeps its body as owner.
  e.info.owner = e.standalone && !c->IsTrigger() ? nullptr : e.attached;
  e.info.trigger = c->IsTrigger();
  e.info.layerBits = LayerBit(e.layer);
  e.info.collideMask = Physics::GetLayerCollisionMask(e.layer);

  if (e.standalone) {
    if (!e.object) e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.build.shape.get());
    int flags = e.info.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Bullet still finds contacts for such an object, which GatherPairs needs, but the solver does
    // not push anything apart.
    if (e.info.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Bullet calls the contact-added callback only for objects with this flag, and the inner edges
    // are of use only there.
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
    // The body is only marked, so several changed colliders cost it a single rebuild in Flush.
    b->dirty = true;
    m_AnyDirty = true;
  }
}

// The steps depend on their order. The body leaves the world before its shape and mass change,
// CollectChildren fills the list the next three steps read, and LayOutCompound has to place the
// shapes before FitBodyToShape measures them.
void PhysicsSystem::RebuildBody(BodyEntry& b) {
  b.dirty = false;
  Rigidbody* rb = b.rb;
  btCompoundShape* compound = rb->m_Shape.get();
  RemoveFromWorld(b);
  while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
  CollectChildren(b);
  LayOutCompound(b);
  FitBodyToShape(b);
  FillBodyFilter(b);
  rb->m_Body->setUserPointer(&rb->m_Native);
  rb->ApplyMassProps();
  rb->ApplyFactors();
  b.posed = false;
  AddToWorld(b);
}

void PhysicsSystem::CollectChildren(BodyEntry& b) {
  // Children in registration order so that runs repeat exactly.
  b.children.clear();
  // LayOutCompound adds the shapes in this same order, so a position in the list is also Bullet's
  // child index, which GatherPairs relies on.
  for (auto& c : m_Colliders)
    if (c->body == &b) b.children.push_back(c.get());
}

// Places the children in the compound around the centre of mass (set by content, or the
// volume-weighted centre of the children).
void PhysicsSystem::LayOutCompound(BodyEntry& b) {
  Rigidbody* rb = b.rb;
  btCompoundShape* compound = rb->m_Shape.get();
  Transform& t = rb->GetTransform();
  Vector3 pos = t.Position();
  Quaternion rot = t.Rotation();
  Quaternion inv = glm::inverse(rot);
  std::vector<Vector3> centers;
  float volume = 0.0f;
  Vector3 weighted(0.0f);
  for (ColliderEntry* c : b.children) {
    Transform& ct = c->c->GetTransform();
    // For a body at (1, 0, 0) and a collider at (3, 0, 0) with centre (0, 1, 0) and scale 2, both
    // unrotated, world is (3, 2, 0) and local is (2, 2, 0).
    Vector3 world = ct.Position() + ct.Rotation() * (c->c->Center() * c->builtScale);
    Vector3 local = inv * (world - pos);
    centers.push_back(local);
    // The floor keeps the sum above zero, so the division below is defined.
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
    // Bullet takes the origin of the shape as the centre of mass, so the children shift the other
    // way: those two end up at x = -3 and x = 1.
    compound->addChildShape(MakeTransform(centers[i] - com, localRot), c->build.shape.get());
  }
}

// The body's shape, inertia, sweep radii and surface from its compound (or the empty shape).
void PhysicsSystem::FitBodyToShape(BodyEntry& b) {
  Rigidbody* rb = b.rb;
  btRigidBody* body = rb->m_Body.get();
  btCompoundShape* compound = rb->m_Shape.get();
  rb->m_HasShape = !b.children.empty();
  if (rb->m_HasShape) {
    compound->recalculateLocalAabb();
    body->setCollisionShape(compound);
    btVector3 inertia(0, 0, 0);
    compound->calculateLocalInertia(1.0f, inertia);
    // Computed for a mass of 1. Bullet reads zero inertia as no rotation about that axis, hence
    // the floor.
    rb->m_LocalInertia = glm::max(ToGlm(inertia), Vector3(1e-4f));
    // The swept core must stay inside the body around its centre of mass (which content may
    // put low in the chassis): half the shortest way from the centre to the bounds.
    btVector3 lo, hi;
    compound->getAabb(btTransform::getIdentity(), lo, hi);
    float inside = 1e9f;
    // The origin is the centre of mass here: bounds from (-1, -0.2, -2) to (1, 0.8, 2) give 0.2
    // and a sweep radius of 0.1. A centre outside the bounds gives a negative value, which the
    // clamp lifts to 0.02.
    for (int i = 0; i < 3; ++i) inside = std::min({inside, static_cast<float>(hi[i]), static_cast<float>(-lo[i])});
    b.sweepRadius = std::clamp(0.5f * inside, 0.02f, 10.0f);
    Vector3 h = ToGlm(hi - lo) * 0.5f;
    float e[3] = {h.x, h.y, h.z};
    std::sort(e, e + 3);
    // The middle half extent after sorting: 1, 0.5 and 2 give 1.
    b.triggerRadius = std::clamp(e[1], 0.05f, 20.0f);
    // A Bullet body has one surface, so the first registered child decides for all.
    const PhysicsMaterial& m = b.children.front()->c->Material();
    body->setFriction(m.friction);
    body->setRestitution(m.bounciness);
  } else {
    body->setCollisionShape(rb->m_EmptyShape.get());
  }
}

// Layers and limits the filters and the solver read off the body.
void PhysicsSystem::FillBodyFilter(BodyEntry& b) {
  Rigidbody* rb = b.rb;
  NativeObject& n = rb->m_Native;
  n.body = rb;
  n.owner = rb;
  n.collider = nullptr;
  n.trigger = false;
  n.dynamic = !rb->m_IsKinematic;
  n.layerBits = 0;
  n.collideMask = 0;
  // The union over the children lets through a pair that only some of them allow; GatherPairs
  // therefore checks the layers again for each collider.
  for (ColliderEntry* c : b.children) {
    n.layerBits |= LayerBit(c->layer);
    n.collideMask |= Physics::GetLayerCollisionMask(c->layer);
  }
  // Without children both masks would be zero, so the layer of the body's own object stands in.
  if (b.children.empty()) {
    n.layerBits = LayerBit(rb->GetGameObject()->Layer());
    n.collideMask = Physics::GetLayerCollisionMask(rb->GetGameObject()->Layer());
  }
  n.maxDepenetrationVelocity = rb->m_MaxDepenetrationVelocity;
  n.maxAngularVelocity = rb->m_MaxAngularVelocity;
}

void PhysicsSystem::AddToWorld(ColliderEntry& e) {
  if (e.inWorld || !e.object) return;
  // The same group and a full mask for all objects let Bullet's own group test pass; layers are
  // judged by the bits in NativeObject.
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
}  // namespace engine
