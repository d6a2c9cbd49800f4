/*
 * Sets the rotation outright each frame from the speed, the curve and the share of `time` that has
 * passed since enabling. Nothing accumulates, so the object's earlier angles are overwritten, and
 * each enabling starts the curve again.
 */
#include "game/effects/glimo_rotate_over_lifetime.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoRotateOverLifetime::OnEnable() { _sleepTime = GetWorld()->GetTime().time; }

void GlimoRotateOverLifetime::Update() {
  double elapsed = GetWorld()->GetTime().time - _sleepTime;
  // With no lifetime the curve is at its end from the start (rather than at 0 / 0).
  float u = time > 0 ? static_cast<float>(elapsed / time) : std::numeric_limits<float>::infinity();
  // With a `time` of 2, half a second gives u = 0.25; a curve value of 0.5 there and a speed of
  // 360 give 180 degrees. `u` is not capped here and goes past 1.
  engine::Vector3 euler = rotateSpeed * rotateCurve.Evaluate(u);
  if (isLocal) GetTransform().SetLocalEulerAngles(euler);
  else GetTransform().SetEulerAngles(euler);
}

void GlimoRotateOverLifetime::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  if (d.contains("rotateCurve")) rotateCurve.Read(d["rotateCurve"], "rotateCurve");
  isLocal = Bool(d, "isLocal", isLocal);
  rotateSpeed = Vec3(d, "rotateSpeed", rotateSpeed);
  time = Float(d, "time", time);
}

}  // namespace Quellar
