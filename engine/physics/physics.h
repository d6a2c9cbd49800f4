#pragma once
// Project-wide physics settings (gravity, the 32x32 layer collision matrix) and scene queries on
// the current world's physics system.
#include <cstdint>
#include <limits>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;

/// Whether queries see trigger colliders.
enum class QueryTriggerInteraction { Ignore, Collide };

/// The closest hit of a ray.
struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< the collider's rigid body, or null
  Vector3 point{0.0f};
  Vector3 normal{0.0f};
  float distance = 0.0f;
};

class Physics {
 public:
  /// Every layer except "Ignore Raycast" (2).
  static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);
  static constexpr uint32_t kAllLayers = ~0u;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);

  /// Stops (or restores) collisions and trigger contacts between two layers; symmetric.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  /// Bit mask of the layers that `layer` collides with.
  static uint32_t GetLayerCollisionMask(int layer);
  static bool LayersCollide(int layer1, int layer2);

  /// Back to the defaults: gravity (0, -9.81, 0), every layer colliding with every layer.
  static void ResetSettings();
  /// Grows whenever the layer matrix changes (physics systems refilter their pairs).
  static uint64_t SettingsVersion();

  /// Closest hit on the current world's physics system; false when nothing is hit.
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                      float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
};

}  // namespace engine
