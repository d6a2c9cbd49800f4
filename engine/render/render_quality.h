#pragma once
// What the renderer spends at each quality level (QualitySettings: Fastest .. Fantastic). The GL
// renderer reads Current() when it draws; nothing here touches the GPU.
#include <cmath>
#include <cstddef>
#include <vector>

namespace engine {

struct RenderQuality {
  float renderScale = 1.0f;    ///< 3D picture resolution relative to the window (the UI stays sharp)
  bool contactShadows = true;  ///< soft shadows under cars and props
  float particleShare = 1.0f;  ///< share of each particle system's live particles that is drawn
  int radialBlurSamples = 10;  ///< taps of the radial blur; 0 shows the picture unblurred
  float fogDistance = 1.0f;    ///< scales the fog's start and end (a nearer fog hides the distance sooner)
  int pointLights = 4;         ///< point lights that light a mesh, the nearest first (at most 4)

  /// The settings of a level; levels outside 0..5 are clamped.
  static RenderQuality ForLevel(int level);
  /// The settings of the engine's current quality level.
  static RenderQuality Current();

  /// Keeps particleShare of `items`, spread evenly over the list (so young and old particles both stay).
  template <typename T>
  void ThinParticles(std::vector<T>& items) const {
    if (particleShare >= 1.0f) return;
    const double share = particleShare > 0.0f ? particleShare : 0.0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (std::floor(static_cast<double>(i + 1) * share) > std::floor(static_cast<double>(i) * share))
        items[kept++] = items[i];
    items.resize(kept);
  }
};

}  // namespace engine
