/*
 * Holds gravity and the layer matrix in one static shared by all worlds, and passes rays to the
 * current world's physics system. A change to the matrix raises a version number.
 * PhysicsSystem::Flush compares it with the last one it saw and rebuilds every collider and body
 * when they differ. Gravity does not touch the version.
 */
#include "engine/physics/physics.h"

#include <array>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"

namespace engine {

namespace {
struct Settings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  std::array<uint32_t, Layers::kCount> masks;
  uint64_t version = 1;
  Settings() { masks.fill(~0u); }
};
Settings& S() {
  static Settings s;
  return s;
}
bool ValidLayer(int l) { return l >= 0 && l < Layers::kCount; }
}  // namespace

Vector3 Physics::Gravity() { return S().gravity; }
void Physics::SetGravity(const Vector3& gravity) { S().gravity = gravity; }

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return;
  auto& m = S().masks;
  uint32_t bit1 = 1u << layer1, bit2 = 1u << layer2;
  uint32_t before1 = m[layer1], before2 = m[layer2];
  if (ignore) {
    // Both rows change to keep the matrix symmetric: for layers 8 and 9, row 8 loses bit 9 and row
    // 9 loses bit 8.
    m[layer1] &= ~bit2;
    m[layer2] &= ~bit1;
  } else {
    m[layer1] |= bit2;
    m[layer2] |= bit1;
  }
  // Only a real change counts, as each new version costs a full rebuild.
  if (m[layer1] != before1 || m[layer2] != before2) ++S().version;
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) { return !LayersCollide(layer1, layer2); }

uint32_t Physics::GetLayerCollisionMask(int layer) { return ValidLayer(layer) ? S().masks[layer] : 0u; }

bool Physics::LayersCollide(int layer1, int layer2) {
  // An invalid layer collides with nothing, so GetIgnoreLayerCollision reports true for it.
  if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
  return (S().masks[layer1] & (1u << layer2)) != 0;
}

void Physics::ResetSettings() {
  uint64_t v = S().version;
  S() = Settings();
  // The version must go on growing; back at 1 it could equal the one a system already saw, which
  // would then keep its old filters.
  S().version = v + 1;
}

uint64_t Physics::SettingsVersion() { return S().version; }

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
  PhysicsSystem* system = PhysicsSystem::Of(World::Current());
  // Without a system the caller's hit is left untouched.
  if (!system) return false;
  return system->Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

}  // namespace engine
