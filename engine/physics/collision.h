#pragma once
// What a collision hook receives: the other collider and the contact points, seen from the
// receiving side.
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
  Vector3 point{0.0f};
  /// Points away from the other collider, towards the receiving one.
  Vector3 normal{0.0f};
  /// Negative while the shapes overlap.
  float separation = 0.0f;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      ///< the other collider
  Rigidbody* rigidbody = nullptr;    ///< the other collider's rigid body, or null
  GameObject* gameObject = nullptr;  ///< the other collider's object
  /// Velocity of the receiving side relative to the other, at the first contact.
  Vector3 relativeVelocity{0.0f};
  /// Total impulse the solver applied to separate the two (zero for a contact that ended).
  Vector3 impulse{0.0f};
  /// Empty when the contact ended.
  std::vector<ContactPoint> contacts;

  int ContactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
