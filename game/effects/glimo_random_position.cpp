/*
 * Adds a small sine-driven step to the object's world position each frame. Start draws one phase
 * per axis; `x`, `y` and `z` serve both as the limits of those phases and as the amplitudes in
 * Update.
 */
#include "game/effects/glimo_random_position.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

namespace {
// A value in [0, limit) (or (limit, 0] for a negative limit).
float Below(engine::Random& r, float limit) {
  float v = r.Range(0.0f, 1.0f);
  if (v >= 1.0f) v = 0.0f;
  return v * limit;
}
}  // namespace

void GlimoRandomPosition::Start() {
  engine::Random& r = GetWorld()->GetRandom();
  rangeX = Below(r, x);
  rangeY = Below(r, y);
  rangeZ = Below(r, z);
}

void GlimoRandomPosition::Update() {
  const engine::Time& t = GetWorld()->GetTime();
  float time = static_cast<float>(t.time), dt = t.deltaTime;
  engine::Vector3 step(std::sin(time + rangeX) * x, std::sin(time + rangeY) * y, std::sin(time + rangeZ) * z);
  // The step adds to the current position, so other movement of the object is kept. At a sine of
  // 1, an `x` of 5 and a frame of 0.02 s it is 5 * 0.02 * 0.02 = 0.002.
  GetTransform().SetPosition(GetTransform().Position() + step * dt * dt);
}

void GlimoRandomPosition::Deserialize(const nlohmann::json& d) {
  x = engine::json::Float(d, "x", x);
  y = engine::json::Float(d, "y", y);
  z = engine::json::Float(d, "z", z);
}

}  // namespace Quellar
