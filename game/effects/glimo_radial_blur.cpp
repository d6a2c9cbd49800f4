/*
 * Blurs the camera image by running it through the base's material a number of times. The
 * parameters are written to the material on each render, so changed fields show at once.
 */
#include "game/effects/glimo_radial_blur.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace Quellar {

void GlimoRadialBlur::Start() {
  // Only reports the problem; the base Start below does the switching off.
  if (shader.empty() || !engine::Shader::Find(shader)) engine::Log::Error("shader missing!");
  GlimoImageEffectBase::Start();
}

void GlimoRadialBlur::OnRenderImage(engine::ImageEffectContext& context, engine::RenderTexture* source,
                                    engine::RenderTexture* destination) {
  engine::Material* m = GetMaterial();
  if (!m) {
    // Without a material the image is still passed on, so the destination gets a picture.
    context.Blit(source, destination, nullptr);
    return;
  }
  m->SetFloat("_BlurStrength", blurStrength);
  m->SetFloat("_BlurWidth", blurWidth);
  m->SetVector("_Center", engine::Vector4(center.x, center.y, 0.0f, 0.0f));
  // The last pass is the one that writes the destination: iteration = 3 makes two passes here and
  // one below, while 1 or less leaves just the final one.
  for (int i = 0; i < iteration - 1; ++i) context.Blit(source, source, m);
  context.Blit(source, destination, m);
}

void GlimoRadialBlur::Deserialize(const nlohmann::json& d) {
  GlimoImageEffectBase::Deserialize(d);
  iteration = engine::json::Int(d, "iteration", iteration);
  blurStrength = engine::json::Float(d, "blurStrength", blurStrength);
  blurWidth = engine::json::Float(d, "blurWidth", blurWidth);
  center = engine::json::Vec2(d, "center", center);
}

}  // namespace Quellar
