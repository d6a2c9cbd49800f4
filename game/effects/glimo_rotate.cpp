/*
 * Adds a turn of speed times frame time to the object's rotation on each update.
 */
#include "game/effects/glimo_rotate.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoRotate::Update() {
  engine::Vector3 degrees = rotateSpeed * GetWorld()->GetTime().deltaTime;
  // 90 degrees per second over 0.02 s is 1.8 degrees. The cached pair starts as zero degrees and
  // the identity, so it agrees before the first conversion.
  if (degrees != m_StepDegrees) {
    m_StepDegrees = degrees;
    m_Step = engine::math::Euler(degrees);
  }
  GetTransform().Rotate(m_Step, /*worldSpace=*/!isLocal);
}

void GlimoRotate::Deserialize(const nlohmann::json& d) {
  isLocal = engine::json::Bool(d, "isLocal", isLocal);
  rotateSpeed = engine::json::Vec3(d, "rotateSpeed", rotateSpeed);
}

}  // namespace Quellar
