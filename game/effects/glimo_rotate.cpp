#include "game/effects/glimo_rotate.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoRotate::Update() {
  GetTransform().Rotate(rotateSpeed * GetWorld()->GetTime().deltaTime, /*worldSpace=*/!isLocal);
}

void GlimoRotate::Deserialize(const nlohmann::json& d) {
  isLocal = engine::json::Bool(d, "isLocal", isLocal);
  rotateSpeed = engine::json::Vec3(d, "rotateSpeed", rotateSpeed);
}

}  // namespace Quellar
