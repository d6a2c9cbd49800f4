/*
 * Sweeps a streak over a UI image by putting a material of its own on it for a limited time. Awake
 * builds the material, Start and later enablings launch the sweep through OnWaitAnim, and Run
 * advances `nowTime`, sends the values through SetShaderValues and takes the material off at the
 * end. `m_Routine` is the id of the running sweep, 0 for none, and lets a new start or a disabling
 * stop it.
 */
#include "game/effects/set_flow_tex_material.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/graphic_material.h"
#include "engine/render/texture.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/image.h"

namespace Quellar {

void SetFlowTexMaterial::Awake() {
  maskableGraphic = GetGameObject()->GetComponent<engine::Graphic>();
  // Null both when there is no graphic and when it is of another kind; `imageMat` then stays null,
  // which SetShaderValues checks for.
  image = dynamic_cast<engine::Image*>(maskableGraphic);
  if (!image) return;
  auto s = engine::Shader::Find(shader);
  if (!s) {
    engine::Log::Error("Unknown light streak shader '{0}' on '{1}'; using 'UI/FlowLight'.", shader, Name());
    s = engine::Shader::Find("UI/FlowLight");
  }
  imageMat = std::make_shared<engine::Material>(s);
  // The rectangle covers the whole texture, so a 256 x 128 sprite gives 256 / 256 = 1 and 128 /
  // 128 = 1 with offsets of 0, replacing the rates set before. Without a sprite those rates stay.
  if (!image->ActiveSprite().empty()) {
    auto tex = engine::Texture::Get(image->ActiveSprite());
    float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
    engine::Rect spriteRect{0, 0, w, h};  // our sprites cover their whole texture
    widthRate = spriteRect.width / w;
    heightRate = spriteRect.height / h;
    xOffsetRate = spriteRect.x / w;
    yOffsetRate = spriteRect.y / h;
  }
  engine::GraphicMaterial::Set(*GetGameObject(), nullptr);
}

void SetFlowTexMaterial::Start() {
  m_Started = true;
  SetShaderValues();
  // With a `moveTime` of 0 the streak runs only when OnWaitAnim is called.
  if (moveTime > 0) OnWaitAnim(moveTime);
}

void SetFlowTexMaterial::OnEnable() {
  // The first enabling comes before Start, which runs the streak itself.
  if (m_Started && moveTime > 0) OnWaitAnim(moveTime);
}

void SetFlowTexMaterial::OnDisable() {
  if (m_Routine) StopRoutine(m_Routine);
  // A stopped routine never reaches the reset at the end of Run, so the id is cleared here.
  m_Routine = 0;
  // A stopped streak must not stay frozen on the image.
  if (image && !image->IsDestroyed()) engine::GraphicMaterial::Set(*GetGameObject(), nullptr);
}

void SetFlowTexMaterial::SetShaderValues() {
  // The limited values are written back to the fields, even when there is no material to receive
  // them.
  skewRadio = engine::math::Clamp01(skewRadio);
  length = engine::math::Clamp(length, 0.0f, 0.5f);
  if (!imageMat) return;
  engine::Material& m = *imageMat;
  m.SetColor("_FlowlightColor", color);
  m.SetFloat("_Power", power);
  m.SetFloat("_MoveSpeed", speed);
  m.SetFloat("_LargeWidth", largeWidth);
  m.SetFloat("_LittleWidth", littleWidth);
  m.SetFloat("_SkewRadio", skewRadio);
  m.SetFloat("_Lengthlitandlar", length);
  // The one value Run itself changes from frame to frame; the others are sent again, so field
  // changes during a sweep show.
  m.SetFloat("_MoveTime", nowTime);
  m.SetFloat("_WidthRate", widthRate);
  m.SetFloat("_HeightRate", heightRate);
  m.SetFloat("_XOffset", xOffsetRate);
  m.SetFloat("_YOffset", yOffsetRate);
}

void SetFlowTexMaterial::OnWaitAnim(float time) {
  if (m_Routine) StopRoutine(m_Routine);
  m_Routine = 0;
  // The old sweep is stopped before this test, so a call on an inactive object leaves none
  // running.
  if (!IsActiveAndEnabled()) return;
  m_Routine = StartRoutine(Run(time));
}

engine::Routine SetFlowTexMaterial::Run(float time) {
  if (image) engine::GraphicMaterial::Set(*GetGameObject(), imageMat);
  nowTime = 0.0f;
  endMoveTime = time;
  // Time advances before the values are written: a `time` of 1 with frames of 0.25 s writes 0.25,
  // 0.5, 0.75 and 1, and the material comes off a frame after the last.
  while (nowTime < endMoveTime) {
    nowTime += GetWorld()->GetTime().deltaTime;
    SetShaderValues();
    co_await engine::NextFrame{};
  }
  if (image) engine::GraphicMaterial::Set(*GetGameObject(), nullptr);
  m_Routine = 0;
}

void SetFlowTexMaterial::Deserialize(const nlohmann::json& d) {
  using namespace engine::json;
  widthRate = Float(d, "widthRate", widthRate);
  heightRate = Float(d, "heightRate", heightRate);
  xOffsetRate = Float(d, "xOffsetRate", xOffsetRate);
  yOffsetRate = Float(d, "yOffsetRate", yOffsetRate);
  shader = String(d, "shader", shader);
  color = Color(d, "color", color);
  power = Float(d, "power", power);
  speed = Float(d, "speed", speed);
  largeWidth = Float(d, "largeWidth", largeWidth);
  littleWidth = Float(d, "littleWidth", littleWidth);
  length = Float(d, "length", length);
  skewRadio = Float(d, "skewRadio", skewRadio);
  moveTime = Float(d, "moveTime", moveTime);
}

}  // namespace Quellar
