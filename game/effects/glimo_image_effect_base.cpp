/*
 * Start switches the effect off when it can not run; otherwise GetMaterial builds the material on
 * demand and OnDisable drops it, so the next use after a disabling builds a new one.
 */
#include "game/effects/glimo_image_effect_base.h"

#include <nlohmann/json.hpp>

#include "engine/render/graphics_device.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

engine::Material* GlimoImageEffectBase::GetMaterial() {
  if (!m_Material) {
    auto s = engine::Shader::Find(shader);
    // Nothing is stored on failure, so the next call looks the shader up again.
    if (!s) return nullptr;
    m_Material = std::make_shared<engine::Material>(s);
  }
  return m_Material.get();
}

void GlimoImageEffectBase::Start() {
  auto s = engine::Shader::Find(shader);
  if (!engine::GraphicsDevice::SupportsImageEffects() || !s || !s->IsSupported()) SetEnabled(false);
}

void GlimoImageEffectBase::OnDisable() { m_Material.reset(); }

void GlimoImageEffectBase::Deserialize(const nlohmann::json& d) {
  shader = engine::json::String(d, "shader", shader);
  if (d.contains("enabled")) SetEnabled(engine::json::Bool(d, "enabled", true));
}

}  // namespace Quellar
