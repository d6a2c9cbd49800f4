/*
 * A component that builds one tween from JSON settings and keeps its handle. Deserialize fills the
 * fields, OnEnable creates the tween through the Tweens factories, and OnDestroy kills it.
 * CreateTween returns the existing tween while the handle is live, so changed settings take effect
 * only after the old tween is killed, which Deserialize does itself.
 */
#include "engine/tween/tween_animation.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_json.h"

namespace engine {

namespace {
// A single number fills all four slots, so 0.5 serves as an alpha as well as a uniform scale. An
// array fills from the front: [1, 2] gives (1, 2, 0, 0). Entries that are not numbers stay 0, and
// those past the fourth are ignored.
Vector4 EndValue(const nlohmann::json& v) {
  if (v.is_number()) return Vector4(v.get<float>());
  Vector4 out(0.0f);
  if (v.is_array())
    for (size_t i = 0; i < v.size() && i < 4; ++i)
      if (v[i].is_number()) out[static_cast<int>(i)] = v[i].get<float>();
  return out;
}
}  // namespace

TweenHandle TweenAnimation::CreateTween() {
  // Enabling the component again must not add a second tween on the same value.
  if (m_Handle.IsActive()) return m_Handle;
  GameObject* target = m_TargetPath.empty() ? GetGameObject() : FindRelative(GetGameObject(), m_TargetPath);
  if (!target) {
    Log::Error("Tween target '{0}' of '{1}' not found.", m_TargetPath, Name());
    return {};
  }
  Vector4 end = EndValue(m_EndValue);
  Vector3 e3(end.x, end.y, end.z);
  Transform& t = target->GetTransform();
  TweenHandle h;
  switch (m_Kind) {
    case Kind::Move: h = Tweens::DOMove(t, e3, m_Duration); break;
    case Kind::LocalMove: h = Tweens::DOLocalMove(t, e3, m_Duration); break;
    case Kind::AnchorPos:
      // If the component is missing, h stays empty and the check after the switch reports it.
      if (auto* rt = target->GetComponent<RectTransform>()) h = Tweens::DOAnchorPos(*rt, {end.x, end.y}, m_Duration);
      break;
    case Kind::Rotate: h = Tweens::DORotate(t, e3, m_Duration); break;
    case Kind::LocalRotate: h = Tweens::DOLocalRotate(t, e3, m_Duration); break;
    case Kind::Scale:
      h = Tweens::DOScale(t, m_EndValue.is_number() ? Vector3(end.x) : e3, m_Duration);
      break;
    case Kind::Fade:
      // The CanvasGroup comes first, so on an object that has both, the Graphic's own alpha is
      // left alone.
      if (auto* cg = target->GetComponent<CanvasGroup>()) h = Tweens::DOFade(*cg, end.x, m_Duration);
      else if (auto* g = target->GetComponent<Graphic>()) h = Tweens::DOFade(*g, end.x, m_Duration);
      break;
    case Kind::Color:
      if (auto* g = target->GetComponent<Graphic>()) h = Tweens::DOColor(*g, end, m_Duration);
      break;
    case Kind::FillAmount:
      if (auto* img = target->GetComponent<Image>()) h = Tweens::DOFillAmount(*img, end.x, m_Duration);
      break;
  }
  if (!h.IsActive()) {
    Log::Error("Tween on '{0}' has nothing to animate (missing component).", target->Name());
    return {};
  }
  // Without auto-kill the finished tween stays alive, so it can be restarted and m_Handle remains
  // valid until this component kills it.
  h.SetEase(m_Ease).SetDelay(m_Delay).SetLoops(m_Loops, m_LoopType).SetRelative(m_Relative).SetUpdate(m_Unscaled)
      .SetAutoKill(false).SetTarget(target);
  if (!m_Id.empty()) h.SetId(m_Id);
  // Still created, only paused, so it can be found by target or id and played later.
  if (!m_AutoPlay) h.Pause();
  m_Handle = h;
  return h;
}

void TweenAnimation::OnEnable() { CreateTween(); }

void TweenAnimation::OnDestroy() { m_Handle.Kill(); }

// Keys that are absent leave the field as it was, so a partial object changes only what it names.
void TweenAnimation::Deserialize(const nlohmann::json& j) {
  if (j.contains("animationType") && j["animationType"].is_string())
    m_Kind = uijson::ParseEnum<Kind>(j["animationType"].get<std::string>(),
                                     {{"Move", Kind::Move}, {"LocalMove", Kind::LocalMove},
                                      {"AnchorPos", Kind::AnchorPos}, {"Rotate", Kind::Rotate},
                                      {"LocalRotate", Kind::LocalRotate}, {"Scale", Kind::Scale},
                                      {"Fade", Kind::Fade}, {"Color", Kind::Color},
                                      {"FillAmount", Kind::FillAmount}},
                                     Kind::Fade, "tween animation type");
  if (j.contains("endValue")) m_EndValue = j["endValue"];
  m_Duration = json::Float(j, "duration", m_Duration);
  m_Delay = json::Float(j, "delay", m_Delay);
  if (j.contains("ease") && j["ease"].is_string()) {
    std::string name = j["ease"].get<std::string>();
    // Detects unknown names by looking up twice with different fallbacks. A known name gives the
    // same ease both times; an unknown one gives Flash and then Linear, so it is logged and m_Ease
    // keeps its value.
    if (EaseFromName(name, Ease::Flash) != EaseFromName(name, Ease::Linear))
      Log::Warning("Unknown ease '{0}' of a tween animation.", name);
    else
      m_Ease = EaseFromName(name, Ease::OutQuad);
  }
  m_Loops = json::Int(j, "loops", m_Loops);
  if (j.contains("loopType") && j["loopType"].is_string())
    m_LoopType = uijson::ParseEnum<LoopType>(j["loopType"].get<std::string>(),
                                             {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo},
                                              {"Incremental", LoopType::Incremental}},
                                             LoopType::Restart, "loop type");
  m_AutoPlay = json::Bool(j, "autoPlay", m_AutoPlay);
  m_Relative = json::Bool(j, "relative", m_Relative);
  m_Unscaled = json::Bool(j, "unscaledTime", m_Unscaled);
  m_Id = json::String(j, "id", m_Id);
  m_TargetPath = json::String(j, "target", m_TargetPath);
  // Properties read after the tween was made (a component added at run time) rebuild it.
  if (m_Handle.IsActive()) {
    // Both steps come before CreateTween, which would otherwise hand back the old tween.
    m_Handle.Kill();
    m_Handle = {};
    // When inactive, nothing is built now; the next OnEnable does it with the new settings.
    if (IsActiveAndEnabled()) CreateTween();
  }
}

}  // namespace engine
