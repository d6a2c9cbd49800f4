/*
 * Keeps local values as the source of truth and derives world matrix, rotation and scale from them
 * on demand. Setters change a local value and then call MarkWorldDirty, which spreads down through
 * the children; the next world read runs Recompute, which first brings the ancestors up to date
 * through the parent's getters. World setters convert into the parent's space first, so they also
 * store local values only.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {

namespace {
// One counter serves all transforms, so two of them do not share a stamp, and starting at 1 keeps
// 0 free.
uint64_t g_NextWorldVersion = 1;
}

Transform::Transform(GameObject* owner) : m_Owner(owner), m_WorldVersion(g_NextWorldVersion++) {}

Transform* Transform::Parent() const {
  GameObject* p = m_Owner ? m_Owner->Parent() : nullptr;
  return p ? &p->GetTransform() : nullptr;
}

void Transform::MarkWorldDirty() {
  if (m_Dirty) return;  // its descendants are dirty already
  m_Dirty = true;
  m_InverseDirty = true;
  m_WorldVersion = g_NextWorldVersion++;
  if (m_Owner)
    for (GameObject* child : m_Owner->Children()) child->GetTransform().MarkWorldDirty();
}

void Transform::Recompute() const {
  if (Transform* p = Parent()) {
    m_World = math::TRS(p->LocalToWorldMatrix(), m_LocalPosition, m_LocalRotation, m_LocalScale);
    m_WorldRotation = glm::normalize(p->Rotation() * m_LocalRotation);
    // Multiplied per axis without regard to the local rotation, so under an unevenly scaled parent
    // a rotated child's value can differ from the stretch in m_World.
    m_WorldScale = p->LossyScale() * m_LocalScale;
  } else {
    m_World = math::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    m_WorldRotation = m_LocalRotation;
    m_WorldScale = m_LocalScale;
  }
  m_Dirty = false;
  // The inverse waits until WorldToLocalMatrix asks for it, so transforms that are only read
  // forwards skip its cost.
  m_InverseDirty = true;
}

const Matrix4& Transform::WorldToLocalMatrix() const {
  Refresh();
  if (m_InverseDirty) {
    m_WorldInverse = glm::inverse(m_World);
    m_InverseDirty = false;
  }
  return m_WorldInverse;
}

void Transform::SetPosition(const Vector3& world) {
  if (Transform* p = Parent()) m_LocalPosition = p->InverseTransformPoint(world);
  else m_LocalPosition = world;
  MarkWorldDirty();
}

void Transform::SetRotation(const Quaternion& world) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  if (Transform* p = Parent()) m_LocalRotation = glm::normalize(glm::inverse(p->Rotation()) * world);
  else m_LocalRotation = glm::normalize(world);
  MarkWorldDirty();
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(LocalToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // TransformDirection only rotates, so a local delta keeps its length in world units whatever the
  // scale.
  SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) { Rotate(math::Euler(eulerDegrees), worldSpace); }

void Transform::Rotate(const Quaternion& r, bool worldSpace) {
  if (worldSpace) {
    SetRotation(r * Rotation());
  } else {
    // Multiplying on the right turns about the object's own axes; the world case above multiplies
    // on the left.
    m_LocalRotation = glm::normalize(m_LocalRotation * r);
    MarkWorldDirty();
  }
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
  Vector3 dir = worldTarget - Position();
  // A target within 0.001 units gives no usable direction, so the rotation is left as it is.
  if (math::SqrMagnitude(dir) < math::Epsilon) return;
  SetRotation(math::LookRotation(dir, up));
}

}  // namespace engine
