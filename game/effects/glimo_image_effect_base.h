#pragma once
// Base of the camera's screen effects: owns a material made from its shader on first use (never
// saved), and switches itself off where the device or the shader can not run it.
#include <memory>
#include <string>

#include "engine/render/image_effect.h"
#include "engine/render/material.h"

namespace Quellar {

class GlimoImageEffectBase : public engine::ImageEffect {
 public:
  std::string shader;  ///< shader name, e.g. "Hidden/RadialBlur"
  std::shared_ptr<engine::Material> m_Material;

  /// The effect's material, made from `shader` on first use (nullptr without a shader).
  engine::Material* GetMaterial();

  void Start() override;
  void OnDisable() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
