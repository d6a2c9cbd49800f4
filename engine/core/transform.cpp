#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {

Transform* Transform::Parent() const {
  GameObject* p = m_Owner ? m_Owner->Parent() : nullptr;
  return p ? &p->GetTransform() : nullptr;
}

Matrix4 Transform::LocalToWorldMatrix() const {
  Matrix4 local = glm::translate(Matrix4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                  glm::scale(Matrix4(1.0f), m_LocalScale);
  if (Transform* p = Parent()) return p->LocalToWorldMatrix() * local;
  return local;
}

Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::Position() const {
  if (Transform* p = Parent()) return p->TransformPoint(m_LocalPosition);
  return m_LocalPosition;
}

void Transform::SetPosition(const Vector3& world) {
  if (Transform* p = Parent()) m_LocalPosition = p->InverseTransformPoint(world);
  else m_LocalPosition = world;
}

Quaternion Transform::Rotation() const {
  if (Transform* p = Parent()) return glm::normalize(p->Rotation() * m_LocalRotation);
  return m_LocalRotation;
}

void Transform::SetRotation(const Quaternion& world) {
  if (Transform* p = Parent()) m_LocalRotation = glm::normalize(glm::inverse(p->Rotation()) * world);
  else m_LocalRotation = glm::normalize(world);
}

Vector3 Transform::LossyScale() const {
  if (Transform* p = Parent()) return p->LossyScale() * m_LocalScale;
  return m_LocalScale;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
  return Vector3(LocalToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
  return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
  Quaternion r = math::Euler(eulerDegrees);
  if (worldSpace) SetRotation(r * Rotation());
  else m_LocalRotation = glm::normalize(m_LocalRotation * r);
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
  Vector3 dir = worldTarget - Position();
  if (math::SqrMagnitude(dir) < math::Epsilon) return;
  SetRotation(math::LookRotation(dir, up));
}

}  // namespace engine
