/*
 * Lights join the world's render registry when enabled and leave it when disabled, and AllLights
 * reads that list instead of walking the objects. Deserialize fills the fields from content and
 * keeps the current value of an absent key.
 */
#include "engine/render/light.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_registry.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

void Light::OnEnable() { RenderRegistry::Of(*GetWorld())->Add(this); }

void Light::OnDisable() {
  // Find may give null, and then there is no list to leave.
  if (auto* r = RenderRegistry::Find(*GetWorld())) r->Remove(this);
}

std::vector<Light*> Light::AllLights(const World& world) {
  std::vector<Light*> out;
  if (auto* registry = RenderRegistry::Find(world))
    for (Light* l : registry->Lights())
      if (l->IsActiveAndEnabled()) out.push_back(l);
  return out;
}

void Light::Deserialize(const nlohmann::json& data) {
  std::string type = json::String(data, "lightType", "");
  if (type == "Directional") m_Type = LightType::Directional;
  else if (type == "Point") m_Type = LightType::Point;
  else if (!type.empty()) Log::Error("Unknown lightType '{0}' on '{1}'.", type, Name());
  m_Color = json::Color(data, "color", m_Color);
  SetIntensity(json::Float(data, "intensity", m_Intensity));
  SetRange(json::Float(data, "range", m_Range));
  // Read as 64 bits, then cut to the low 32, so -1 and 4294967295 both give a mask with every bit
  // set.
  if (data.contains("cullingMask") && data["cullingMask"].is_number_integer())
    m_CullingMask = static_cast<uint32_t>(data["cullingMask"].get<int64_t>());
  if (data.contains("enabled")) SetEnabled(json::Bool(data, "enabled", true));
}

}  // namespace engine
