/*
 * Each enabling finds the light on the same object and restarts the clock; Update then turns the
 * elapsed time into a share of `times` and sets the light from the curves.
 */
#include "game/effects/glimo_point_light_control.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoPointLightControl::OnEnable() {
  targetLight = GetGameObject()->GetComponent<engine::Light>();
  m_startTime = GetWorld()->GetTime().time;
}

void GlimoPointLightControl::Update() {
  if (!targetLight || targetLight->IsDestroyed()) return;
  // With times = 2, half a second after enabling gives u = 0.25. Past 1 the curves go on being
  // read at u, so one whose last key is at 1 holds its final value.
  float u = static_cast<float>((GetWorld()->GetTime().time - m_startTime) / times);
  if (useIntensityCurve) targetLight->SetIntensity(maxIntensity * lightIntensity.Evaluate(u));
  if (useLightRangeCurve) targetLight->SetRange(maxRange * lightRange.Evaluate(u));
}

void GlimoPointLightControl::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  useIntensityCurve = Bool(d, "useIntensityCurve", useIntensityCurve);
  // Read keeps the current curve on bad content, so the default line stays in use.
  if (d.contains("lightIntensity")) lightIntensity.Read(d["lightIntensity"], "lightIntensity");
  maxIntensity = Float(d, "maxIntensity", maxIntensity);
  useLightRangeCurve = Bool(d, "useLightRangeCurve", useLightRangeCurve);
  if (d.contains("lightRange")) lightRange.Read(d["lightRange"], "lightRange");
  maxRange = Float(d, "maxRange", maxRange);
  times = Float(d, "times", times);
}

}  // namespace Quellar
