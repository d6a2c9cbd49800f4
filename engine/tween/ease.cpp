/*
 * Turns linear progress into eased progress with closed-form curves, and converts between the ease
 * enum and its names. EaseValue settles both ends before its switch, so the formulas see t
 * strictly inside 0..1. The bounce and elastic cases share helpers for their arcs and their phase
 * shift. Both name lookups treat the enum value as an index into one table, so the table and the
 * enum must keep the same order.
 */
#include "engine/tween/ease.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/ui/ui_json.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas, one per bounce. Since n equals d * d, every arc meets the target 1 where it
// joins the next one. For t = 0.5 the second arc applies: t becomes about -0.045, and the result
// is 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Amplitude below 1 cannot reach the target; it is raised to 1.
void ElasticShape(const EaseParams& p, float period, float& a, float& s) {
  a = p.amplitude < 1.0f ? 1.0f : p.amplitude;
  // The shift makes the sine equal -1/a at the start, so that a * sine + 1 begins at exactly 0.
  // With a = 1 it is a quarter period: 0.075 for a period of 0.3.
  s = period / (2.0f * kPi) * std::asin(1.0f / a);
}

// Indexed by the numeric value of Ease; an entry added or moved here needs the same change in the
// enum.
constexpr std::array<const char*, 32> kNames = {
    "Linear",    "InSine",     "OutSine",      "InOutSine",   "InQuad",     "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",     "OutQuart",   "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",       "OutExpo",     "InOutExpo",  "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",      "InOutBack",   "InElastic",  "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",  "Flash"};
}  // namespace

float EaseValue(Ease ease, float t, const EaseParams& p) {
  // The ends are exact because some formulas miss them: InExpo would give 2^-10, about 0.001, at t
  // = 0. Flash reaches 1 only through the check below.
  if (t <= 0.0f) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine: return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) * 0.5f;
    case Ease::InQuint: return std::pow(t, 5.0f);
    case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) * 0.5f;
    case Ease::InExpo: return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                      : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) * 0.5f;
    case Ease::InBack: {
      float s = p.overshoot;
      // Negative while t is below s / (s + 1), about 0.63 with the default overshoot; that is the
      // pull backwards before the move.
      return (s + 1.0f) * t * t * t - s * t * t;
    }
    case Ease::OutBack: {
      float s = p.overshoot, u = t - 1.0f;
      return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      float s = p.overshoot * 1.525f;
      float u = 2.0f * t;
      if (u < 1.0f) return (u * u * ((s + 1.0f) * u - s)) * 0.5f;
      u -= 2.0f;
      return (u * u * ((s + 1.0f) * u + s) + 2.0f) * 0.5f;
    }
    case Ease::InElastic: {
      float a, s;
      ElasticShape(p, p.period, a, s);
      float u = t - 1.0f;
      return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / p.period));
    }
    case Ease::OutElastic: {
      float a, s;
      ElasticShape(p, p.period, a, s);
      return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / p.period) + 1.0f;
    }
    case Ease::InOutElastic: {
      float period = p.period * 1.5f;
      float a, s;
      ElasticShape(p, period, a, s);
      // u runs from -1 to 1, and both halves give 0.5 at u = 0, so the curve has no jump in the
      // middle.
      float u = 2.0f * t - 1.0f;
      if (u < 0.0f) return -0.5f * a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2.0f * kPi / period);
      return a * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * 2.0f * kPi / period) * 0.5f + 1.0f;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      // Each half squeezes a full bounce into half the time and height. For t = 0.25 this is (1 -
      // OutBounce(0.5)) / 2 = 0.1171875.
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    case Ease::Flash: return 0.0f;
  }
  // Reached only by a value outside the enum, which then acts as linear.
  return t;
}

Ease EaseFromName(std::string_view name, Ease fallback) {
  // Both sides go through the same normalisation, so the spelling in the table need not match the
  // input exactly.
  std::string n = uijson::Normalized(std::string(name));
  for (size_t i = 0; i < kNames.size(); ++i)
    if (uijson::Normalized(kNames[i]) == n) return static_cast<Ease>(i);
  return fallback;
}

const char* EaseName(Ease ease) {
  // A negative value becomes a huge index here, so the one bounds check covers both directions.
  auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : "Linear";
}

}  // namespace engine
