/*
 * Recolours the world whenever the saved player level differs from the one last applied.
 * Deserialize fills the table of looks and sorts it by starting level, an order LookIndexFor
 * relies on to pick one. Update polls the setting and hands a changed level to Apply, which writes
 * the colours into the render settings, the sun's light and the shared materials.
 */
#include "game/run/level_look.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_event.h"
#include "framework/setting/setting_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using S = Constant::Setting;

int LevelLook::LookIndexFor(int level) const {
  if (m_Looks.empty()) return -1;
  // Levels below 1 count as 1 and levels past the cycle wrap: with a cycle of 10, level 10 stays
  // 10, level 11 becomes 1 and level 23 becomes 22 % 10 + 1 = 3.
  const int inCycle = (std::max(level, 1) - 1) % std::max(m_Cycle, 1) + 1;
  int index = 0;
  // Needs m_Looks in ascending fromLevel, so that the last match is the highest one reached; if
  // none matches, the first look stands.
  for (size_t i = 0; i < m_Looks.size(); ++i)
    if (m_Looks[i].fromLevel <= inCycle) index = static_cast<int>(i);
  return index;
}

void LevelLook::Apply(int level) {
  // Recorded before the early return, so an empty table does not make Update call Apply again for
  // the same level.
  m_Level = level;
  const int index = LookIndexFor(level);
  if (index < 0) return;
  m_Current = index;
  const Look& look = m_Looks[static_cast<size_t>(index)];
  if (auto* settings = GetGameObject()->GetComponent<engine::RenderSettings>()) {
    settings->look.skyTop = look.skyTop;
    settings->look.skyHorizon = look.skyHorizon;
    settings->look.skyBottom = look.skyBottom;
    settings->look.fogColor = look.fogColor;
    settings->look.ambient = look.ambient;
  }
  if (engine::GameObject* sun = m_SunPath.empty() ? nullptr : engine::FindRelative(GetGameObject(), m_SunPath))
    if (auto* light = sun->GetComponent<engine::Light>()) light->SetColor(look.sunColor);
  // Shared materials: every tile that points at the file takes the colour at once.
  for (const auto& [path, colour] : look.materials)
    if (auto material = engine::Material::FromContent(nlohmann::json(path))) material->SetColor(colour);
  engine::Log::Info("Level {0}: the world looks like '{1}'.", level, look.name);
}

void LevelLook::Update() {
  auto* settings = GameEntry::Setting();
  const int level = settings ? settings->GetInt(S::GameLevel, S::GameLevelDefault) : S::GameLevelDefault;
  if (level != m_Level) Apply(level);
}

void LevelLook::Deserialize(const nlohmann::json& data) {
  namespace json = engine::json;
  m_SunPath = json::String(data, "sun", m_SunPath);
  m_Cycle = std::max(1, json::Int(data, "cycle", m_Cycle));
  m_Looks.clear();
  if (!data.contains("looks") || !data["looks"].is_array()) return;
  for (const auto& j : data["looks"]) {
    if (!j.is_object()) continue;
    Look look;
    look.fromLevel = json::Int(j, "fromLevel", 1);
    look.name = json::String(j, "name");
    look.skyTop = json::Color(j, "skyTop", look.skyTop);
    look.skyHorizon = json::Color(j, "skyHorizon", look.skyHorizon);
    look.skyBottom = json::Color(j, "skyBottom", look.skyBottom);
    // Falls back to the horizon colour, which therefore has to be read first.
    look.fogColor = json::Color(j, "fogColor", look.skyHorizon);
    look.ambient = json::Color(j, "ambient", look.ambient);
    look.sunColor = json::Color(j, "sunColor", look.sunColor);
    if (j.contains("materials") && j["materials"].is_object())
      for (const auto& [path, value] : j["materials"].items()) {
        // json::Color takes an object and a key, so the bare value is wrapped in one.
        nlohmann::json one = nlohmann::json::object();
        one["c"] = value;
        look.materials.emplace_back(path, json::Color(one, "c", engine::Vector4(1)));
      }
    m_Looks.push_back(std::move(look));
  }
  // Stable, so of two looks with the same fromLevel the later one in the content wins in
  // LookIndexFor.
  std::stable_sort(m_Looks.begin(), m_Looks.end(), [](const Look& a, const Look& b) { return a.fromLevel < b.fromLevel; });
}

}  // namespace Quellar
