#pragma once
// What every Bullet collision object and shape carries back to the engine (its user pointer).
// Engine-internal.
#include <cstdint>
#include <limits>
#include <memory>

class btCollisionShape;
class btStridingMeshInterface;
struct btTriangleInfoMap;

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

struct NativeObject {
  Rigidbody* body = nullptr;      ///< set when the Bullet object is a rigid body
  Collider* collider = nullptr;   ///< set when it is a collider of its own (static, trigger)
  Rigidbody* owner = nullptr;     ///< the rigid body it moves with (the body itself for bodies)
  bool trigger = false;
  bool dynamic = false;           ///< a simulated, non-kinematic body
  uint32_t layerBits = 0;         ///< layers of its colliders
  uint32_t collideMask = 0;       ///< layers those colliders collide with
  float maxDepenetrationVelocity = std::numeric_limits<float>::infinity();
  float maxAngularVelocity = std::numeric_limits<float>::infinity();
};

/// A collision shape with the storage it points into (triangle meshes keep their vertices here).
struct ShapeBuild {
  ShapeBuild();
  ShapeBuild(ShapeBuild&&) noexcept;
  ShapeBuild& operator=(ShapeBuild&&) noexcept;
  ~ShapeBuild();
  std::unique_ptr<btStridingMeshInterface> mesh;  // declared first: outlives the shape
  std::unique_ptr<btTriangleInfoMap> edges;       // a mesh's inner edges, so bodies slide over them
  std::unique_ptr<btCollisionShape> shape;
  float volume = 0.0f;  ///< for the centre of mass of bodies with several colliders
};

}  // namespace engine::detail
