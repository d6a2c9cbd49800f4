#pragma once
// A float function of time authored in effect assets: keys with optional tangents (cubic Hermite),
// held flat before the first key and after the last. The default is the line from (0, 0) to (1, 1).
// Content: [[t, v], [t, v, inTangent, outTangent], ...] or {"keys": [...]}; keys without tangents
// make straight segments.
#include <nlohmann/json_fwd.hpp>
#include <vector>

namespace Quellar {

class AnimationCurve {
 public:
  struct Key {
    float time = 0, value = 0;
    float inTangent = 0, outTangent = 0;
    bool autoTangents = true;  ///< take the slopes of the neighbouring segments
  };

  /// The straight line from (0, 0) to (1, 1).
  AnimationCurve();
  explicit AnimationCurve(std::vector<Key> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float value);

  float Evaluate(float time) const;
  const std::vector<Key>& Keys() const { return m_Keys; }
  /// Reads the curve; bad content logs an error naming `what` and keeps the current curve.
  void Read(const nlohmann::json& data, const char* what);

 private:
  void Prepare();
  std::vector<Key> m_Keys;
};

}  // namespace Quellar
