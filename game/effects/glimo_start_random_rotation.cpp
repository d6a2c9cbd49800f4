/*
 * Adds a random offset to the angles the object has at each enabling, so the offsets of repeated
 * enablings add up.
 */
#include "game/effects/glimo_start_random_rotation.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoStartRandomRotation::OnEnable() {
  engine::Random& r = GetWorld()->GetRandom();
  // The absolute value keeps each lower bound from exceeding its upper one: both -30 and 30 draw
  // from -30 to 30.
  engine::Vector3 v = glm::abs(randomEulerVar);
  engine::Vector3 add(r.Range(-v.x, v.x), r.Range(-v.y, v.y), r.Range(-v.z, v.z));
  engine::Transform& t = GetTransform();
  if (isLocal) t.SetLocalEulerAngles(t.LocalEulerAngles() + add);
  else t.SetEulerAngles(t.EulerAngles() + add);
}

void GlimoStartRandomRotation::Deserialize(const nlohmann::json& d) {
  isLocal = engine::json::Bool(d, "isLocal", isLocal);
  randomEulerVar = engine::json::Vec3(d, "randomEulerVar", randomEulerVar);
}

}  // namespace Quellar
