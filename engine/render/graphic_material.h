#pragma once
// A material that a UI graphic on the same object is drawn with instead of the plain UI shader
// (light streaks and similar). No component: the graphic draws normally.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

class GameObject;

class GraphicMaterial : public Component {
 public:
  const std::shared_ptr<Material>& GetMaterial() const { return m_Material; }
  /// nullptr clears it: the graphic draws with its default look again.
  void SetMaterial(std::shared_ptr<Material> m) { m_Material = std::move(m); }

  /// The material a graphic on `object` is drawn with, or nullptr.
  static Material* Of(const GameObject& object);
  /// Sets (nullptr: clears) the material of the graphic on `object`, adding the holder if needed.
  static void Set(GameObject& object, std::shared_ptr<Material> material);

 private:
  std::shared_ptr<Material> m_Material;
};

}  // namespace engine
