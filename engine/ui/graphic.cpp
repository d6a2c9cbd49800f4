/*
 * Reads the colour and raycast flag that drawable widgets share; missing keys keep current values.
 */
#include "engine/ui/graphic.h"

#include <nlohmann/json.hpp>

#include "engine/scene/object_loader.h"

namespace engine {

void Graphic::Deserialize(const nlohmann::json& j) {
  m_Color = json::Color(j, "color", m_Color);
  m_RaycastTarget = json::Bool(j, "raycastTarget", m_RaycastTarget);
}

}  // namespace engine
