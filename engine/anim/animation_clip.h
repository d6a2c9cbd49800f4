#pragma once
// An animation clip: keyframed tracks on the object and its children, and events at marked times.
// Content format (.anim, JSON):
//   { "name": "FormIn", "length": 0.5, "loop": false,
//     "tracks": [ { "path": "Panel", "property": "localPosition", "interpolation": "smooth",
//                   "keys": [ { "time": 0, "value": [0, -200, 0] }, { "time": 0.5, "value": [0, 0, 0] } ] },
//                 { "path": "", "property": "alpha", "keys": [[0, 0], [0.3, 1]] } ],
//     "events": [ { "time": 0.5, "function": "AnimationFrameEvnet", "argument": "Jieshu" } ] }
// "path" is a child path from the animated object ("" = itself). Properties: localPosition, localEuler,
// localScale (3 values), anchoredPosition, sizeDelta (2), color (4), alpha, fillAmount, active (1).
// alpha goes to the CanvasGroup of the object if it has one, else to its Graphic's colour. A key is
// {"time", "value", "interpolation"} or [time, v...]; its interpolation (linear, step or smooth = ease in and
// out) shapes the segment to the next key; the track's "interpolation" is the default.
// "length" defaults to the last key or event time.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class Interpolation { Linear, Step, Smooth };

enum class AnimProperty { LocalPosition, LocalEuler, LocalScale, AnchoredPosition, SizeDelta, Color, Alpha,
                          FillAmount, Active };

struct Keyframe {
  float time = 0.0f;
  Vector4 value{0.0f};
  Interpolation interpolation = Interpolation::Linear;
};

struct AnimationTrack {
  std::string path;
  AnimProperty property = AnimProperty::LocalPosition;
  std::vector<Keyframe> keys;  ///< sorted by time
  /// Value at `time` (held before the first and after the last key).
  Vector4 Sample(float time) const;
};

struct AnimationEvent {
  float time = 0.0f;
  std::string function;
  std::string argument;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  ///< sorted by time

  /// Parses a clip; throws FormatException naming `source` on bad content.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& source = {});
  /// Loads (and caches) a clip file by content path; nullptr and a logged error when it fails.
  static std::shared_ptr<const AnimationClip> Load(const std::string& contentPath);
  static void ClearCache();

  /// Applies every track at `time` to `root` and its children (missing children are skipped).
  void Sample(GameObject& root, float time) const;
};

}  // namespace engine
