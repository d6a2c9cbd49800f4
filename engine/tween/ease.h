#pragma once
// Easing curves: progress t in 0..1 -> eased progress (0 at 0, 1 at 1; back and elastic overshoot).
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Flash  ///< a step: 0 until the end, then 1
};

/// Back overshoot and elastic amplitude/period; the defaults give the usual curves.
struct EaseParams {
  float overshoot = 1.70158f;
  float amplitude = 1.0f;
  float period = 0.3f;
};

float EaseValue(Ease ease, float t, const EaseParams& params = {});
/// "Linear", "InQuad", "OutBack"... (case-insensitive); `fallback` when unknown.
Ease EaseFromName(std::string_view name, Ease fallback = Ease::Linear);
const char* EaseName(Ease ease);

}  // namespace engine
