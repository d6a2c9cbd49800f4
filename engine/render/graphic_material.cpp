/*
 * Looks up and sets the material held by the GraphicMaterial component beside a graphic; a
 * disabled holder counts as none.
 */
#include "engine/render/graphic_material.h"

#include "engine/core/game_object.h"

namespace engine {

Material* GraphicMaterial::Of(const GameObject& object) {
  auto* g = object.GetComponent<GraphicMaterial>();
  return g && g->Enabled() ? g->m_Material.get() : nullptr;
}

void GraphicMaterial::Set(GameObject& object, std::shared_ptr<Material> material) {
  auto* g = object.GetComponent<GraphicMaterial>();
  if (!g) {
    // Clearing an object without a holder must not add an empty one.
    if (!material) return;
    g = object.AddComponent<GraphicMaterial>();
  }
  g->SetMaterial(std::move(material));
}

}  // namespace engine
