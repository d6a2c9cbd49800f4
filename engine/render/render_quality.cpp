#include "engine/render/render_quality.h"

#include <algorithm>
#include <array>

#include "engine/core/device.h"

namespace engine {

RenderQuality RenderQuality::ForLevel(int level) {
  // renderScale, contactShadows, particleShare, radialBlurSamples, fogDistance, pointLights.
  // Good is the full look; the levels below trade it for speed on weak phones, the two above add
  // blur taps and a farther view.
  static const std::array<RenderQuality, 6> levels = {{
      {0.5f, false, 0.25f, 0, 0.7f, 0},     // Fastest
      {0.625f, false, 0.4f, 0, 0.8f, 1},    // Fast
      {0.75f, true, 0.6f, 4, 0.9f, 2},      // Simple
      {1.0f, true, 1.0f, 10, 1.0f, 4},      // Good
      {1.0f, true, 1.0f, 16, 1.15f, 4},     // Beautiful
      {1.0f, true, 1.0f, 24, 1.3f, 4},      // Fantastic
  }};
  return levels[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(levels.size()) - 1))];
}

RenderQuality RenderQuality::Current() { return ForLevel(QualitySettings::GetQualityLevel()); }

}  // namespace engine
