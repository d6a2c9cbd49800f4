/*
 * Plays a blur that lives on the main camera for one pass. Enabling the control looks the blur up,
 * switches it off and starts a routine; the routine waits `timeStart`, switches the blur on, then
 * writes width, strength and centre into it each frame until the normalised time `u` reaches 1.
 * `_radialBlur` links the two and belongs to the camera's object, so the routine has to expect its
 * destruction.
 */
#include "game/effects/glimo_radial_blur_control.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "game/effects/glimo_radial_blur.h"

namespace Quellar {

void GlimoRadialBlurControl::OnEnable() {
  if (!engine::GraphicsDevice::SupportsImageEffects()) {
    SetEnabled(false);
    return;
  }
  engine::Camera* cam = engine::Camera::Main(*GetWorld());
  _radialBlur = cam ? cam->GetGameObject()->GetComponent<GlimoRadialBlur>() : nullptr;
  if (!_radialBlur) {
    engine::Log::Warning("'{0}' found no radial blur on the main camera.", Name());
    return;
  }
  _radialBlur->SetEnabled(false);
  StartRoutine(Play());
}

engine::Routine GlimoRadialBlurControl::Play() {
  co_await engine::WaitForSeconds{timeStart};
  GlimoRadialBlur* blur = _radialBlur;
  if (!blur || blur->IsDestroyed()) co_return;
  blur->SetEnabled(true);
  float u = 0.0f;
  while (true) {
    // Tested again on each pass, because the blur may have been destroyed while the routine waited
    // for the frame.
    if (blur->IsDestroyed()) co_return;
    blur->blurWidth = width * blurWidthCurve.Evaluate(u);
    blur->blurStrength = strength * blurStrengthCurve.Evaluate(u);
    if (engine::Camera* cam = engine::Camera::Main(*GetWorld())) {
      engine::Vector3 p = cam->WorldToScreenPoint(GetTransform().Position());
      engine::Vector2 size = engine::Camera::ScreenSize();
      // Dividing by the screen size gives a fraction of the screen: 480 on a width of 1920 becomes
      // 0.25.
      blur->center = {p.x / size.x, p.y / size.y};
    }
    // A zero duration finishes at once instead of dividing by zero.
    u += duration > 0 ? GetWorld()->GetTime().deltaTime / duration : 1.0f;
    // The curves are read before `u` advances: with a duration of 1 and frames of 0.25 they are
    // read at 0, 0.25, 0.5 and 0.75, and that last pass switches the blur off.
    if (u >= 1.0f) {
      blur->SetEnabled(false);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void GlimoRadialBlurControl::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  iteration = Int(d, "iteration", iteration);
  if (d.contains("blurStrengthCurve")) blurStrengthCurve.Read(d["blurStrengthCurve"], "blurStrengthCurve");
  if (d.contains("blurWidthCurve")) blurWidthCurve.Read(d["blurWidthCurve"], "blurWidthCurve");
  strength = Float(d, "strength", strength);
  width = Float(d, "width", width);
  timeStart = Float(d, "timeStart", timeStart);
  duration = Float(d, "duration", duration);
}

}  // namespace Quellar
