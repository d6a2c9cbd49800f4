/*
 * Plays a sprite sheet by moving the texture offset one cell at a time, along the columns and then
 * to the next row. Start derives the cell size that Update multiplies by its counters. Both write
 * to the renderer's shared material, so whatever else is drawn with it shows the same cell.
 */
#include "game/effects/shader_animation.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void ShaderAnimation::Start() {
  auto* r = GetGameObject()->GetComponent<engine::MeshRenderer>();
  curMaterial = r ? r->SharedMaterial().get() : nullptr;
  // Leaving here keeps the divisions below from dividing by zero, and disabling keeps Update from
  // stepping without a cell size.
  if (hNumber <= 0 || vNumber <= 0) {
    engine::Log::Error("Sprite sheet '{0}' needs at least one column and row (has {1} x {2}).", Name(), hNumber,
                       vNumber);
    SetEnabled(false);
    return;
  }
  avgH = 1.0f / static_cast<float>(hNumber);
  avgV = 1.0f / static_cast<float>(vNumber);
  if (curMaterial) curMaterial->SetTextureScale("_MainTex", {avgH, avgV});
}

void ShaderAnimation::Update() {
  if (fTime <= 0 && curTime > 0) return;  // a zero frame time would step every frame forever
  double now = GetWorld()->GetTime().realtimeSinceStartup;
  if (now - curTime < fTime) return;
  // Advancing by `fTime` instead of jumping to `now` keeps the time a late update missed; it is
  // made up one cell per update.
  curTime += fTime;
  curHNumber += 1;
  if (curHNumber == hNumber) {
    curHNumber = 0;
    curVNumber += 1;
    if (curVNumber > vNumber) curVNumber = 1;
  }
  // Columns count from 0, rows from 1. On a 4 x 2 sheet, column 3 of row 1 gives (0.75, -0.5) and
  // the next step (0, -1).
  engine::Vector2 offset(avgH * static_cast<float>(curHNumber), -avgV * static_cast<float>(curVNumber));
  if (curMaterial) curMaterial->SetTextureOffset("_MainTex", offset);
  engine::Log::Debug("{0} sprite sheet offset ({1}, {2})", Name(), offset.x, offset.y);
}

void ShaderAnimation::Deserialize(const nlohmann::json& d) {
  hNumber = engine::json::Int(d, "hNumber", hNumber);
  vNumber = engine::json::Int(d, "vNumber", vNumber);
  fTime = engine::json::Float(d, "fTime", fTime);
}

}  // namespace Quellar
