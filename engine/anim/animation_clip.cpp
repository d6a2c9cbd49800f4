/*
 * Parses JSON animation data into time-sorted tracks and events, and writes the values of the
 * tracks at a given time onto an object and its children. A clip comes either straight from
 * FromJson or, by path, from Load, which keeps its results in one map for the whole process and
 * hands them out as shared const pointers. Parsing throws on bad content, while Load logs the
 * error and returns null, so its callers must test the pointer. Sampling keeps no state between
 * calls and knows nothing of looping, so the player has to wrap the time before it asks for a
 * pose.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_json.h"

namespace engine {

namespace {

// Built on first use, so it does not depend on the order of static initialisation. A null entry is
// legal and marks a path that failed to load.
std::map<std::string, std::shared_ptr<const AnimationClip>>& Cache() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>> cache;
  return cache;
}

// The comparison is exact, so the names in the table must be written the way uijson::Normalized
// returns them. Several spellings lead to one property, such as "rotation" and "localeuler".
AnimProperty ParseProperty(const std::string& name, const std::string& source) {
  static const std::pair<const char*, AnimProperty> kNames[] = {
      {"localposition", AnimProperty::LocalPosition}, {"position", AnimProperty::LocalPosition},
      {"localeuler", AnimProperty::LocalEuler},       {"localeulerangles", AnimProperty::LocalEuler},
      {"rotation", AnimProperty::LocalEuler},         {"localscale", AnimProperty::LocalScale},
      {"scale", AnimProperty::LocalScale},            {"anchoredposition", AnimProperty::AnchoredPosition},
      {"sizedelta", AnimProperty::SizeDelta},         {"color", AnimProperty::Color},
      {"colour", AnimProperty::Color},                {"alpha", AnimProperty::Alpha},
      {"fillamount", AnimProperty::FillAmount},       {"active", AnimProperty::Active}};
  std::string n = uijson::Normalized(name);
  for (auto& [k, v] : kNames)
    if (n == k) return v;
  throw FormatException("Animation clip '" + source + "': unknown property '" + name + "'.");
}

Interpolation ParseInterpolation(const std::string& name, const std::string& source) {
  std::string n = uijson::Normalized(name);
  if (n == "linear") return Interpolation::Linear;
  if (n == "step" || n == "constant") return Interpolation::Step;
  if (n == "smooth" || n == "easeinout") return Interpolation::Smooth;
  throw FormatException("Animation clip '" + source + "': unknown interpolation '" + name + "'.");
}

// A single number or boolean fills all four components, so a localScale key of 2 scales evenly by
// (2, 2, 2). Lists fill from the front, leave the rest at 0 and ignore values past the fourth: [1,
// 0, 0] becomes (1, 0, 0, 0), so a colour written with three values has alpha 0.
Vector4 ParseValue(const nlohmann::json& v, const std::string& source) {
  if (v.is_number()) return Vector4(v.get<float>());
  if (v.is_boolean()) return Vector4(v.get<bool>() ? 1.0f : 0.0f);
  if (v.is_array()) {
    Vector4 out(0.0f);
    for (size_t i = 0; i < v.size() && i < 4; ++i) {
      if (!v[i].is_number()) throw FormatException("Animation clip '" + source + "': a key value is not a number.");
      out[static_cast<int>(i)] = v[i].get<float>();
    }
    return out;
  }
  throw FormatException("Animation clip '" + source + "': a key has no value.");
}

// Eases in and out with zero slope at both ends: 0, 0.5 and 1 map to themselves, while 0.25 gives
// 0.0625 * 2.5 = 0.15625.
float Smooth(float u) { return u * u * (3.0f - 2.0f * u); }

}  // namespace

Vector4 AnimationTrack::Sample(float time) const {
  if (keys.empty()) return Vector4(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The checks above leave a time strictly between the first and last key, so the search can hit
  // neither begin nor end and the key before it exists. Of several keys at one time the last
  // becomes the left one, which lets content jump: with keys at 0, 1, 1 and 2, time 1 reads the
  // second key at 1.
  auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float u = span > 0.0f ? (time - a.time) / span : 1.0f;
  // With keys 0 at time 0 and 10 at time 2, time 0.5 gives u = 0.25, hence 2.5 for linear, 1.5625
  // for smooth and 0 for step.
  switch (a.interpolation) {
    case Interpolation::Step: return a.value;
    case Interpolation::Smooth: u = Smooth(u); break;
    case Interpolation::Linear: break;
  }
  return a.value + (b.value - a.value) * u;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& source) {
  if (!j.is_object()) throw FormatException("Animation clip '" + source + "' is not a JSON object.");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = json::String(j, "name", source);
  clip->loop = json::Bool(j, "loop", false);
  // Collects the latest key or event time as the fallback for "length".
  float last = 0.0f;
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) throw FormatException("Animation clip '" + source + "': \"tracks\" is not a list.");
    for (const auto& tj : j["tracks"]) {
      AnimationTrack track;
      track.path = json::String(tj, "path", "");
      track.property = ParseProperty(json::String(tj, "property", ""), source);
      Interpolation def = Interpolation::Linear;
      if (tj.contains("interpolation")) def = ParseInterpolation(tj["interpolation"].get<std::string>(), source);
      // On and off have no values in between. A linear track from 0 at time 0 to 1 at time 1 would
      // already pass the 0.5 threshold halfway; stepped, it switches at the key. For the same
      // reason a key's own interpolation is ignored below.
      if (track.property == AnimProperty::Active) def = Interpolation::Step;
      if (!tj.contains("keys") || !tj["keys"].is_array())
        throw FormatException("Animation clip '" + source + "': a track has no keys.");
      for (const auto& kj : tj["keys"]) {
        Keyframe k;
        k.interpolation = def;
        if (kj.is_array()) {
          if (kj.empty() || !kj[0].is_number()) throw FormatException("Animation clip '" + source + "': bad key.");
          k.time = kj[0].get<float>();
          nlohmann::json rest = nlohmann::json::array();
          for (size_t i = 1; i < kj.size(); ++i) rest.push_back(kj[i]);
          // A lone value is unwrapped so that [0.3, 1] is read as the number 1 and not as a list
          // of one, which would leave y, z and w at 0. This also admits the nested form [0.3, [1,
          // 2, 3]].
          k.value = ParseValue(rest.size() == 1 ? rest[0] : rest, source);
        } else if (kj.is_object()) {
          k.time = json::Float(kj, "time", 0.0f);
          if (!kj.contains("value")) throw FormatException("Animation clip '" + source + "': a key has no value.");
          k.value = ParseValue(kj["value"], source);
          if (kj.contains("interpolation") && track.property != AnimProperty::Active)
            k.interpolation = ParseInterpolation(kj["interpolation"].get<std::string>(), source);
        } else {
          throw FormatException("Animation clip '" + source + "': bad key.");
        }
        if (k.time < 0.0f) throw FormatException("Animation clip '" + source + "': a key before time 0.");
        track.keys.push_back(k);
      }
      // Sampling needs keys in time order. The stable sort keeps keys of equal time as written,
      // which decides the direction of a jump.
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
      if (!track.keys.empty()) last = std::max(last, track.keys.back().time);
      clip->tracks.push_back(std::move(track));
    }
  }
  if (j.contains("events")) {
    for (const auto& ej : j["events"]) {
      AnimationEvent e;
      e.time = json::Float(ej, "time", 0.0f);
      e.function = json::String(ej, "function", json::String(ej, "method", ""));
      if (ej.contains("argument")) {
        const auto& a = ej["argument"];
        // Strings are passed on without quotes, other values as JSON text, so 3 arrives as "3".
        e.argument = a.is_string() ? a.get<std::string>() : a.dump();
      }
      if (e.function.empty()) throw FormatException("Animation clip '" + source + "': an event without a function.");
      if (e.time < 0.0f) throw FormatException("Animation clip '" + source + "': an event before time 0.");
      last = std::max(last, e.time);
      clip->events.push_back(std::move(e));
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  // A written length wins even when it is shorter than the last key; a negative one becomes 0.
  clip->length = j.contains("length") ? std::max(0.0f, json::Float(j, "length", last)) : last;
  // Events past the end would never fire.
  for (const auto& e : clip->events)
    if (e.time > clip->length + 1e-6f)
      Log::Warning("Animation clip '{0}': event '{1}' at {2} lies after the clip's end {3}.", source, e.function,
                   e.time, clip->length);
  return clip;
}

// The key is the path as given, before it is resolved, so two spellings of one file are loaded
// separately.
std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& path) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  std::shared_ptr<const AnimationClip> clip;
  try {
    clip = FromJson(ObjectLoader::ReadJsonFile(ObjectLoader::ResolvePath(path)), path);
  } catch (const std::exception& e) {
    Log::Error("Can not load animation clip '{0}': {1}", path, e.what());
  }
  cache[path] = clip;  // a failure is reported once
  return clip;
}

// Players that hold a clip keep it alive through their shared pointer; only later loads read the
// file again.
void AnimationClip::ClearCache() { Cache().clear(); }

// Tracks are applied in order, so of two tracks on the same property the later one wins. Child
// paths are looked up again on each call, and a track whose component is absent does nothing.
void AnimationClip::Sample(GameObject& root, float time) const {
  for (const AnimationTrack& track : tracks) {
    GameObject* g = track.path.empty() ? &root : root.FindChild(track.path);
    if (!g || g->IsDestroyed()) continue;
    Vector4 v = track.Sample(time);
    Transform& t = g->GetTransform();
    switch (track.property) {
      case AnimProperty::LocalPosition: t.SetLocalPosition({v.x, v.y, v.z}); break;
      case AnimProperty::LocalEuler: t.SetLocalEulerAngles({v.x, v.y, v.z}); break;
      case AnimProperty::LocalScale: t.SetLocalScale({v.x, v.y, v.z}); break;
      case AnimProperty::AnchoredPosition:
        if (auto* rt = g->GetComponent<RectTransform>()) rt->SetAnchoredPosition({v.x, v.y});
        break;
      case AnimProperty::SizeDelta:
        if (auto* rt = g->GetComponent<RectTransform>()) rt->SetSizeDelta({v.x, v.y});
        break;
      case AnimProperty::Color:
        if (auto* gr = g->GetComponent<Graphic>()) gr->SetColor(glm::clamp(v, Vector4(0.0f), Vector4(1.0f)));
        break;
      case AnimProperty::Alpha:
        if (auto* cg = g->GetComponent<CanvasGroup>()) cg->SetAlpha(v.x);
        else if (auto* gr = g->GetComponent<Graphic>()) gr->SetAlpha(math::Clamp01(v.x));
        break;
      case AnimProperty::FillAmount:
        if (auto* img = g->GetComponent<Image>()) img->SetFillAmount(v.x);
        break;
      case AnimProperty::Active:
        // A clip can switch its own root off but not on: 0.5 or more leaves the root as it is.
        if (g != &root) g->SetActive(v.x >= 0.5f);
        else if (v.x < 0.5f) g->SetActive(false);
        break;
    }
  }
}

}  // namespace engine
