#pragma once
// Position, rotation and scale of a game object, local to its parent. The world placement is cached
// and recomputed only after this transform or an ancestor changed.
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner);

  GameObject* GetGameObject() const { return m_Owner; }
  Transform* Parent() const;

  const Vector3& LocalPosition() const { return m_LocalPosition; }
  void SetLocalPosition(const Vector3& p) {
    m_LocalPosition = p;
    MarkWorldDirty();
  }
  const Quaternion& LocalRotation() const { return m_LocalRotation; }
  void SetLocalRotation(const Quaternion& q) {
    m_LocalRotation = glm::normalize(q);
    MarkWorldDirty();
  }
  Vector3 LocalEulerAngles() const { return math::ToEuler(m_LocalRotation); }
  void SetLocalEulerAngles(const Vector3& e) {
    m_LocalRotation = math::Euler(e);
    MarkWorldDirty();
  }
  const Vector3& LocalScale() const { return m_LocalScale; }
  void SetLocalScale(const Vector3& s) {
    m_LocalScale = s;
    MarkWorldDirty();
  }

  Vector3 Position() const { return Vector3(LocalToWorldMatrix()[3]); }
  void SetPosition(const Vector3& world);
  Quaternion Rotation() const {
    Refresh();
    return m_WorldRotation;
  }
  void SetRotation(const Quaternion& world);
  Vector3 EulerAngles() const { return math::ToEuler(Rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(math::Euler(e)); }
  Vector3 LossyScale() const {
    Refresh();
    return m_WorldScale;
  }

  Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
  Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
  Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }

  const Matrix4& LocalToWorldMatrix() const {
    Refresh();
    return m_World;
  }
  const Matrix4& WorldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
  Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }

  void Translate(const Vector3& delta, bool worldSpace = false);
  /// Rotates by Euler degrees, about local axes by default.
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  /// Rotates by a rotation already made (math::Euler of the degrees gives the same as above).
  void Rotate(const Quaternion& rotation, bool worldSpace = false);
  void LookAt(const Vector3& worldTarget, const Vector3& up = Vector3(0, 1, 0));

  /// A stamp that changes whenever the world placement may have changed (caches of world bounds
  /// key on it). Never 0.
  uint64_t WorldVersion() const { return m_WorldVersion; }
  /// The placement of this subtree changed (local values, or a new parent): drops the caches.
  void MarkWorldDirty();

 private:
  void Refresh() const {
    if (m_Dirty) Recompute();
  }
  void Recompute() const;

  GameObject* m_Owner;
  Vector3 m_LocalPosition{0.0f};
  Quaternion m_LocalRotation{1, 0, 0, 0};
  Vector3 m_LocalScale{1.0f};
  // World caches. A dirty transform has only dirty descendants, so marking stops at one already dirty.
  mutable Matrix4 m_World{1.0f};
  mutable Matrix4 m_WorldInverse{1.0f};
  mutable Quaternion m_WorldRotation{1, 0, 0, 0};
  mutable Vector3 m_WorldScale{1.0f};
  mutable bool m_Dirty = true;
  mutable bool m_InverseDirty = true;
  uint64_t m_WorldVersion;
};

}  // namespace engine
