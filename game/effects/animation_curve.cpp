/*
 * Turns authored keys into a value for a given time. The constructor from keys and Read both end
 * in Prepare, which sorts the keys and fills in missing tangents. Evaluate relies on that order
 * for its binary search, so code that changes m_Keys must call Prepare again.
 */
#include "game/effects/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace Quellar {

AnimationCurve::AnimationCurve() : AnimationCurve(Linear(0, 0, 1, 1)) {}

AnimationCurve::AnimationCurve(std::vector<Key> keys) : m_Keys(std::move(keys)) { Prepare(); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  Key a, b;
  a.time = t0, a.value = v0, b.time = t1, b.value = v1;
  return AnimationCurve({a, b});
}

AnimationCurve AnimationCurve::Constant(float value) {
  Key k;
  k.value = value;
  return AnimationCurve({k});
}

// The stable sort keeps keys of equal time in their authored order, so two keys at one time make a
// step. A key without its own tangents takes the slope of the segment on each side: for (0, 0),
// (1, 2), (3, 2) the middle key gets 2 in and 0 out.
void AnimationCurve::Prepare() {
  std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
  for (size_t i = 0; i < m_Keys.size(); ++i) {
    Key& k = m_Keys[i];
    if (!k.autoTangents) continue;
    auto slope = [&](size_t a, size_t b) {
      float dt = m_Keys[b].time - m_Keys[a].time;
      return dt > 0 ? (m_Keys[b].value - m_Keys[a].value) / dt : 0.0f;
    };
    k.inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
    k.outTangent = i + 1 < m_Keys.size() ? slope(i, i + 1) : 0.0f;
  }
}

float AnimationCurve::Evaluate(float t) const {
  if (m_Keys.empty()) return 0.0f;
  // NaN would pass both range checks below and make upper_bound return the end, which must not be
  // read.
  if (std::isnan(t)) t = m_Keys.front().time;
  if (t <= m_Keys.front().time) return m_Keys.front().value;
  if (t >= m_Keys.back().time) return m_Keys.back().value;
  auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  const Key& b = *it;
  const Key& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per unit of time, hence the factor dt. On the line from (0, 0) to (1, 1)
  // at 0.25 the terms give 0.140625 + 0.15625 - 0.046875 = 0.25.
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void AnimationCurve::Read(const nlohmann::json& data, const char* what) {
  const nlohmann::json* keys = &data;
  if (data.is_object() && data.contains("keys")) keys = &data["keys"];
  if (!keys->is_array() || keys->empty()) {
    engine::Log::Error("Curve '{0}' must be a list of [time, value] keys.", what);
    return;
  }
  // Keys gather in a local list first, so a bad key halfway leaves the current curve whole.
  std::vector<Key> out;
  for (const auto& k : *keys) {
    bool ok = k.is_array() && (k.size() == 2 || k.size() == 4);
    for (size_t i = 0; ok && i < k.size(); ++i) ok = k[i].is_number();
    if (!ok) {
      engine::Log::Error("Curve '{0}' has a bad key {1}.", what, k.dump());
      return;
    }
    Key key;
    key.time = k[0].get<float>();
    key.value = k[1].get<float>();
    if (k.size() == 4) {
      key.inTangent = k[2].get<float>();
      key.outTangent = k[3].get<float>();
      key.autoTangents = false;
    }
    out.push_back(key);
  }
  m_Keys = std::move(out);
  Prepare();
}

}  // namespace Quellar
