/*
 * Adds a step to the object's position on each update. The sign of `time` picks the mode: negative
 * logs an error and does nothing, zero drifts without end, and positive scales the step by the
 * curve and ends by deactivating the whole object.
 */
#include "game/effects/glimo_position_over_lifetime.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoPositionOverLifetime::OnEnable() {
  _sleepTime = GetWorld()->GetTime().time;
  m_Warned = false;
}

void GlimoPositionOverLifetime::Update() {
  const engine::Time& t = GetWorld()->GetTime();
  engine::Transform& tr = GetTransform();
  if (time < 0) {
    // Once per enabling: the asset is wrong, not the frame.
    if (!m_Warned) engine::Log::Error("'time' is no effective");
    m_Warned = true;
    return;
  }
  if (time == 0) {
    // Here `value` is a speed in units per second: 2 on an axis with a frame of 0.5 s moves 1
    // unit.
    tr.SetLocalPosition(tr.LocalPosition() + value * t.deltaTime);
    return;
  }
  // _sleepTime holds the moment of enabling, so the curve is read from 0 at the start to 1 at
  // `time` seconds.
  float k = positionCurve.Evaluate(static_cast<float>((t.time - _sleepTime) / time));
  if (isLocal) tr.SetLocalPosition(tr.LocalPosition() + value * k);
  else tr.SetPosition(tr.Position() + value * k);
  _tempTime += t.deltaTime;
  if (_tempTime >= time) GetGameObject()->SetActive(false);
}

void GlimoPositionOverLifetime::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  time = Float(d, "time", time);
  if (d.contains("positionCurve")) positionCurve.Read(d["positionCurve"], "positionCurve");
  isLocal = Bool(d, "isLocal", isLocal);
  value = Vec3(d, "value", value);
}

}  // namespace Quellar
