/*
 * Shifts the camera's viewport at random for a while, then puts the full rectangle back. Two
 * clocks run in Update: `time` counts the wait, `_time` the shake itself. Enabling only looks the
 * camera up; the clocks and `end` keep their values, so a finished shake does not replay.
 */
#include "game/effects/glimo_shake_control.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoShakeControl::OnEnable() {
  engine::GameObject* g = GetWorld()->FindWithTag("MainCamera");
  cam = g ? g->GetComponent<engine::Camera>() : nullptr;
}

void GlimoShakeControl::Update() {
  if (end) return;
  float dt = GetWorld()->GetTime().deltaTime;
  time += dt;
  if (time < StartTime) return;
  _time += dt;
  if (cam && !cam->IsDestroyed()) {
    engine::Random& r = GetWorld()->GetRandom();
    // The range is in thousandths of the viewport: 5 gives 0.005, and a draw of 0.75 becomes 0.005
    // * (2 * 0.75 - 1) = 0.0025.
    float a = shakeRange / 1000.0f;
    float r1 = r.Value(), r2 = r.Value();
    cam->SetRect({a * (2 * r1 - 1), a * (2 * r2 - 1), 1, 1});
  }
  if (_time >= shakeTime) {
    end = true;
    // Without this the last random shift would stay on the camera.
    if (cam && !cam->IsDestroyed()) cam->SetRect({0, 0, 1, 1});
  }
}

void GlimoShakeControl::Deserialize(const nlohmann::json& d) {
  StartTime = engine::json::Float(d, "StartTime", StartTime);
  shakeTime = engine::json::Float(d, "shakeTime", shakeTime);
  shakeRange = engine::json::Float(d, "shakeRange", shakeRange);
}

}  // namespace Quellar
