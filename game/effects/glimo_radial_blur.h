#pragma once
// The camera's radial blur (speed effect): blurs towards `center`, stronger further from it.
#include "engine/core/math.h"
#include "game/effects/glimo_image_effect_base.h"

namespace Quellar {

class GlimoRadialBlur : public GlimoImageEffectBase {
 public:
  GlimoRadialBlur() { shader = "Hidden/RadialBlur"; }

  int iteration = 1;
  float blurStrength = 2.2f;
  float blurWidth = 1.0f;
  engine::Vector2 center{0.5f, 0.5f};

  void Start() override;
  void OnRenderImage(engine::ImageEffectContext& context, engine::RenderTexture* source,
                     engine::RenderTexture* destination) override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
