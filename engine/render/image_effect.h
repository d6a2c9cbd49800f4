#pragma once
// Full-screen image effects: components on a camera object that get the camera's finished picture
// and draw it onward through materials (radial blur and the like).
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

/// An off-screen picture owned by the GPU back-end; the game only passes it around.
struct RenderTexture {
  int width = 0;
  int height = 0;
  unsigned id = 0;  ///< back-end handle (0 under the null device)
};

class ImageEffectContext {
 public:
  virtual ~ImageEffectContext() = default;
  /// Draws `source` onto `destination` through `material` (nullptr: a plain copy). Source and
  /// destination may be the same picture. A null destination is the camera's final target.
  virtual void Blit(RenderTexture* source, RenderTexture* destination, Material* material) = 0;
};

/// Records blits without drawing: the null device's context, and a test probe.
class RecordingImageEffectContext final : public ImageEffectContext {
 public:
  struct Call {
    RenderTexture* source;
    RenderTexture* destination;
    std::shared_ptr<Material> materialCopy;  ///< the material values at the time of the call
  };
  void Blit(RenderTexture* source, RenderTexture* destination, Material* material) override {
    calls.push_back({source, destination, material ? material->Clone() : nullptr});
  }
  std::vector<Call> calls;
};

class ImageEffect : public Component {
 public:
  /// The camera on this object drew its picture into `source`; draw it into `destination`.
  virtual void OnRenderImage(ImageEffectContext& context, RenderTexture* source, RenderTexture* destination) = 0;
};

}  // namespace engine
