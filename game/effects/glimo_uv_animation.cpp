/*
 * Adds up a scroll offset and writes it, on top of the start offset, to the materials of the
 * object's renderer. Awake sets the tiling once and UpdateFrame does the rest. `m_IsEnable` is
 * kept apart from the component's own enabled state, which follows it.
 */
#include "game/effects/glimo_uv_animation.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoUvAnimation::Awake() {
  if (auto* r = GetGameObject()->GetComponent<engine::Renderer>())
    for (auto& m : r->Materials())
      if (m) m->SetMainTextureScale({fTilingX, fTilingY});
}

void GlimoUvAnimation::SetisEnable(bool value) {
  m_IsEnable = value;
  // A switched-off component gets no update that could notice the flag, so it is switched on from
  // here.
  if (value) SetEnabled(true);
}

void GlimoUvAnimation::UpdateFrame() {
  if (!m_IsEnable) {
    SetEnabled(false);
    return;
  }
  // A negative duration halts the scrolling, and `m_Warned` keeps the error from being logged on
  // every update.
  if (fDurationTime < 0) {
    if (!m_Warned) engine::Log::Error("'fDurationTime' is wrong!");
    m_Warned = true;
    return;
  }
  const engine::Time& t = GetWorld()->GetTime();
  if (fDurationTime == 0) {
    offsetX += fScrollSpeedX * t.deltaTime;
    offsetY += fScrollSpeedY * t.deltaTime;
  } else {
    // Game time, not time since enabling, picks the point on the curve: a duration of 4 at second
    // 6 reads it at 1.5. A value of 0.1 there with a speed of 0.5 adds 0.05 in this update.
    float k = scrollCurve.Evaluate(static_cast<float>(t.time / fDurationTime));
    offsetX += fScrollSpeedX * k;
    offsetY += fScrollSpeedY * k;
  }
  if (auto* r = GetGameObject()->GetComponent<engine::Renderer>())
    for (auto& m : r->Materials())
      if (m) m->SetMainTextureOffset({fStartOffsetX + offsetX, fStartOffsetY + offsetY});
}

void GlimoUvAnimation::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  fTilingX = Float(d, "fTilingX", fTilingX);
  fTilingY = Float(d, "fTilingY", fTilingY);
  fStartOffsetX = Float(d, "fStartOffsetX", fStartOffsetX);
  fStartOffsetY = Float(d, "fStartOffsetY", fStartOffsetY);
  fScrollSpeedX = Float(d, "fScrollSpeedX", fScrollSpeedX);
  fScrollSpeedY = Float(d, "fScrollSpeedY", fScrollSpeedY);
  fDurationTime = Float(d, "fDurationTime", fDurationTime);
  if (d.contains("scrollCurve")) scrollCurve.Read(d["scrollCurve"], "scrollCurve");
  m_IsEnable = Bool(d, "isEnable", m_IsEnable);
}

}  // namespace Quellar
