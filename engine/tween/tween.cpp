/*
 * Creates tweens and controls them through handles. A handle holds only a system pointer and an
 * id, and looks up the tween data on each call, so the state itself stays in the TweenSystem. The
 * factories pass Add two functions: one records the start and end values when the tween starts,
 * the other writes the value for a given progress. The functions by target or id wrap the ids they
 * find in handles and forward to the handle methods.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

using TD = TweenSystem::TweenData;

// ---------------------------------------------------------------- handle

#define QUELLAR_TWEEN_SET(body)                                 \
  if (m_System)                                                 \
    if (TD* t = m_System->Find(m_Id)) { body; }                 \
  return *this

// Like every setter here, it does nothing on an empty handle or a dead id and still returns the
// handle, so chains need no checks. Choosing a preset also drops a custom curve set earlier.
TweenHandle& TweenHandle::SetEase(Ease ease, const EaseParams& params) {
  QUELLAR_TWEEN_SET(t->ease = ease; t->easeParams = params; t->customEase = nullptr);
}
TweenHandle& TweenHandle::SetEase(std::function<float(float)> curve) { QUELLAR_TWEEN_SET(t->customEase = std::move(curve)); }
// A negative delay counts as none.
TweenHandle& TweenHandle::SetDelay(float s) { QUELLAR_TWEEN_SET(t->delay = std::max(0.0f, s)); }
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  // Any negative count becomes -1, the endless marker the rest of the code tests with loops >= 0,
  // and 0 is raised to 1. So -5 gives -1, 0 gives 1 and 3 stays 3.
  QUELLAR_TWEEN_SET(t->loops = loops < 0 ? -1 : std::max(1, loops); t->loopType = type);
}
TweenHandle& TweenHandle::SetUpdate(bool unscaled) { QUELLAR_TWEEN_SET(t->unscaled = unscaled); }
TweenHandle& TweenHandle::SetAutoKill(bool autoKill) { QUELLAR_TWEEN_SET(t->autoKill = autoKill); }
// The flag is read by the factories' start functions when they work out the end value, so it has
// to be set before the tween starts.
TweenHandle& TweenHandle::SetRelative(bool relative) { QUELLAR_TWEEN_SET(t->relative = relative); }
TweenHandle& TweenHandle::SetId(std::string id) { QUELLAR_TWEEN_SET(t->stringId = std::move(id)); }
// Changes the object the tween is bound to, not the one it animates: the value functions keep the
// object they captured at creation.
TweenHandle& TweenHandle::SetTarget(GameObject* target) { QUELLAR_TWEEN_SET(t->target = target); }
TweenHandle& TweenHandle::OnStart(std::function<void()> cb) { QUELLAR_TWEEN_SET(t->onStart = std::move(cb)); }
TweenHandle& TweenHandle::OnUpdate(std::function<void()> cb) { QUELLAR_TWEEN_SET(t->onUpdate = std::move(cb)); }
TweenHandle& TweenHandle::OnStepComplete(std::function<void()> cb) { QUELLAR_TWEEN_SET(t->onStepComplete = std::move(cb)); }
TweenHandle& TweenHandle::OnComplete(std::function<void()> cb) { QUELLAR_TWEEN_SET(t->onComplete = std::move(cb)); }
TweenHandle& TweenHandle::OnKill(std::function<void()> cb) { QUELLAR_TWEEN_SET(t->onKill = std::move(cb)); }

#undef QUELLAR_TWEEN_SET

void TweenHandle::Play() {
  // A completed tween is not resumed by this; it has to go through Restart, Rewind or Goto.
  if (TD* t = m_System ? m_System->Find(m_Id) : nullptr)
    if (!t->complete) t->playing = true;
}
void TweenHandle::Pause() {
  if (TD* t = m_System ? m_System->Find(m_Id) : nullptr) t->playing = false;
}
void TweenHandle::Restart(bool includeDelay) {
  if (TD* t = m_System ? m_System->Find(m_Id) : nullptr) m_System->RestartTween(*t, includeDelay);
}
void TweenHandle::Rewind(bool includeDelay) {
  if (TD* t = m_System ? m_System->Find(m_Id) : nullptr) m_System->RewindTween(*t, includeDelay);
}
void TweenHandle::Complete() {
  TD* t = m_System ? m_System->Find(m_Id) : nullptr;
  // A second call on a completed tween stops here, so CompleteTween is not run again for it.
  if (!t || t->complete) return;
  t->delayElapsed = t->delay;
  t->elapsed = t->duration;
  // While the final value is applied, the last loop must still count as the current one. With 3
  // loops the count is 2 during ApplyAt and 3 afterwards. Endless tweens keep their count and
  // finish the loop they are in.
  if (t->loops >= 0) t->completedLoops = std::max(0, t->loops - 1);
  m_System->ApplyAt(*t);
  if (t->loops >= 0) t->completedLoops = t->loops;
  // Comes last, once the value and the loop count are final; t is not used after it, since
  // completing can end the tween's life.
  m_System->CompleteTween(*t);
}
void TweenHandle::Kill(bool complete) {
  if (TD* t = m_System ? m_System->Find(m_Id) : nullptr) m_System->KillTween(*t, complete);
}
void TweenHandle::Goto(float seconds, bool andPlay) {
  if (TD* t = m_System ? m_System->Find(m_Id) : nullptr) m_System->GotoTween(*t, seconds, andPlay);
}
bool TweenHandle::IsActive() const { return m_System && m_System->Find(m_Id); }
bool TweenHandle::IsPlaying() const {
  const TD* t = m_System ? m_System->Find(m_Id) : nullptr;
  // The playing flag alone is not enough, as a completed tween must report false whatever the flag
  // says.
  return t && t->playing && !t->complete;
}
bool TweenHandle::IsComplete() const {
  const TD* t = m_System ? m_System->Find(m_Id) : nullptr;
  return t && t->complete;
}
float TweenHandle::Elapsed() const {
  const TD* t = m_System ? m_System->Find(m_Id) : nullptr;
  // A dead handle reads as zero, the same as a tween at its very start; IsActive tells them apart.
  return t ? t->elapsed : 0.0f;
}
float TweenHandle::Duration() const {
  const TD* t = m_System ? m_System->Find(m_Id) : nullptr;
  return t ? t->duration : 0.0f;
}
int TweenHandle::CompletedLoops() const {
  const TD* t = m_System ? m_System->Find(m_Id) : nullptr;
  return t ? t->completedLoops : 0;
}

// ---------------------------------------------------------------- making tweens

namespace {

// A null object, an object outside a world and a world without a tween system all end in the same
// logged error and a null result, which the factories turn into an empty handle.
TweenSystem* SystemFor(GameObject* g) {
  World* w = g ? g->GetWorld() : nullptr;
  TweenSystem* s = w ? TweenSystem::Of(*w) : nullptr;
  if (!s) Log::Error("No tween system in the world of '{0}': the tween does nothing.", g ? g->Name() : "null");
  return s;
}

/// The component if it is still on its object (components can be destroyed alone).
template <typename T>
T* Alive(GameObject* g, T* c) {
  if (!g || !c) return nullptr;
  // c may point to a component that has been destroyed, so its address is first compared with the
  // components the object still owns, and it is dereferenced only after a match.
  for (auto& comp : g->Components())
    if (comp.get() == c) return c->IsDestroyed() ? nullptr : c;
  return nullptr;
}

Vector4 V4(const Vector3& v) { return {v, 0.0f}; }
Vector3 V3(const Vector4& v) { return {v.x, v.y, v.z}; }
// p is not clamped, so back and elastic eases can pass the end: from 0 to 10 with p = 1.1 gives
// 11.
Vector4 Lerp4(const Vector4& a, const Vector4& b, float p) { return a + (b - a) * p; }

/// A tween of up to four floats: `get` reads the start, `set` writes each value.
TweenHandle Values(GameObject* target, float duration, Vector4 end, std::function<Vector4()> get,
                   std::function<void(const Vector4&)> set) {
  TweenSystem* s = SystemFor(target);
  if (!s) return {};
  return s->Add(
      target, duration,
      [end, get](TD& t) {
        // Read when the tween starts rather than when it is created, so changes made during the
        // delay count. From 5 with an end of 3, a relative tween goes to 8 and an absolute one to
        // 3.
        t.from = get();
        t.to = t.relative ? t.from + end : end;
      },
      [set](TD& t, float p) { set(Lerp4(t.from, t.to, p)); });
}

// Shared by the world and local variants. The start function stores different data for each mode,
// and the step function must read it back in the same way, so a new mode needs a case in both.
TweenHandle Rotation(Transform& tr, const Vector3& endEuler, float duration, RotateMode mode, bool world) {
  GameObject* g = tr.GetGameObject();
  TweenSystem* s = SystemFor(g);
  if (!s) return {};
  // Captures the object instead of the Transform reference and fetches the transform again on each
  // call.
  auto read = [g, world] { return world ? g->GetTransform().Rotation() : g->GetTransform().LocalRotation(); };
  auto write = [g, world](const Quaternion& q) {
    if (world) g->GetTransform().SetRotation(q);
    else g->GetTransform().SetLocalRotation(q);
  };
  return s->Add(
      g, duration,
      [=](TD& t) {
        t.fromRotation = read();
        t.from = V4(math::ToEuler(t.fromRotation));
        if (mode == RotateMode::LocalAxisAdd) {
          // Holds the angles to add, not an end orientation, so the relative flag makes no
          // difference in this mode.
          t.to = V4(endEuler);
        } else if (mode == RotateMode::FastBeyond360) {
          // Angles stay plain numbers and are not wrapped: from 0 to 720 turns twice, where a
          // quaternion would see no change.
          t.to = t.relative ? t.from + V4(endEuler) : V4(endEuler);
        } else {
          // Multiplying on the right applies the added rotation about the object's own axes, after
          // its start orientation.
          t.toRotation = t.relative ? t.fromRotation * math::Euler(endEuler) : math::Euler(endEuler);
        }
      },
      [=](TD& t, float p) {
        switch (mode) {
          // Slerp takes the shorter arc, so a target 270 degrees away is reached by turning 90
          // degrees the other way.
          case RotateMode::Fast: write(glm::slerp(t.fromRotation, t.toRotation, p)); break;
          case RotateMode::FastBeyond360: write(math::Euler(V3(Lerp4(t.from, t.to, p)))); break;
          // Scales the angles first and then builds the rotation, which keeps full turns: 720
          // degrees at p = 0.25 is a turn of 180.
          case RotateMode::LocalAxisAdd: write(t.fromRotation * math::Euler(V3(t.to) * p)); break;
        }
      });
}

}  // namespace

TweenHandle Tweens::DORotate(Transform& t, const Vector3& e, float d, RotateMode m) { return Rotation(t, e, d, m, true); }
TweenHandle Tweens::DOLocalRotate(Transform& t, const Vector3& e, float d, RotateMode m) {
  return Rotation(t, e, d, m, false);
}

TweenHandle Tweens::DOMove(Transform& tr, const Vector3& end, float d) {
  GameObject* g = tr.GetGameObject();
  return Values(g, d, V4(end), [g] { return V4(g->GetTransform().Position()); },
                [g](const Vector4& v) { g->GetTransform().SetPosition(V3(v)); });
}
TweenHandle Tweens::DOLocalMove(Transform& tr, const Vector3& end, float d) {
  GameObject* g = tr.GetGameObject();
  return Values(g, d, V4(end), [g] { return V4(g->GetTransform().LocalPosition()); },
                [g](const Vector4& v) { g->GetTransform().SetLocalPosition(V3(v)); });
}
TweenHandle Tweens::DOLocalMoveX(Transform& tr, float end, float d) {
  GameObject* g = tr.GetGameObject();
  return Values(g, d, Vector4(end, 0, 0, 0), [g] { return Vector4(g->GetTransform().LocalPosition().x, 0, 0, 0); },
                [g](const Vector4& v) {
                  // Y and z are read afresh on every step and written back unchanged, so a tween
                  // on another axis of the same object can run at the same time.
                  Vector3 p = g->GetTransform().LocalPosition();
                  g->GetTransform().SetLocalPosition({v.x, p.y, p.z});
                });
}
TweenHandle Tweens::DOLocalMoveY(Transform& tr, float end, float d) {
  GameObject* g = tr.GetGameObject();
  // The y coordinate travels in the x slot of the vector, which is why the setter below puts v.x
  // into y.
  return Values(g, d, Vector4(end, 0, 0, 0), [g] { return Vector4(g->GetTransform().LocalPosition().y, 0, 0, 0); },
                [g](const Vector4& v) {
                  Vector3 p = g->GetTransform().LocalPosition();
                  g->GetTransform().SetLocalPosition({p.x, v.x, p.z});
                });
}
TweenHandle Tweens::DOScale(Transform& tr, const Vector3& end, float d) {
  GameObject* g = tr.GetGameObject();
  return Values(g, d, V4(end), [g] { return V4(g->GetTransform().LocalScale()); },
                [g](const Vector4& v) { g->GetTransform().SetLocalScale(V3(v)); });
}
TweenHandle Tweens::DOScale(Transform& tr, float end, float d) { return DOScale(tr, Vector3(end), d); }

TweenHandle Tweens::DOShakePosition(Transform& tr, float duration, const Vector3& strength, int vibrato) {
  GameObject* g = tr.GetGameObject();
  TweenSystem* s = SystemFor(g);
  if (!s) return {};
  // At least one swing, so zero or a negative vibrato still moves.
  float freq = static_cast<float>(std::max(1, vibrato));
  auto h = s->Add(
      g, duration, [g](TD& t) { t.from = V4(g->GetTransform().LocalPosition()); },
      [g, strength, freq](TD& t, float p) {
        // Falls from 1 to 0 over the tween, which brings the position back to exactly its start
        // value at p = 1.
        float fade = 1.0f - math::Clamp01(p);
        float a = p * freq * 6.2831853f;
        // Each axis has its own rate, and y and z their own phase, so the motion does not run
        // along one straight line. Only x makes exactly freq full swings.
        Vector3 off(std::sin(a) * strength.x, std::sin(a * 1.31f + 1.7f) * strength.y,
                    std::sin(a * 0.77f + 0.6f) * strength.z);
        g->GetTransform().SetLocalPosition(V3(t.from) + off * fade);
      });
  // The step function shapes the motion itself, so p has to be plain time; another ease would bend
  // both the swings and the fade.
  h.SetEase(Ease::Linear);
  return h;
}

TweenHandle Tweens::DOPunchScale(Transform& tr, const Vector3& punch, float duration, int vibrato) {
  GameObject* g = tr.GetGameObject();
  TweenSystem* s = SystemFor(g);
  if (!s) return {};
  float freq = static_cast<float>(std::max(1, vibrato));
  auto h = s->Add(
      g, duration, [g](TD& t) { t.from = V4(g->GetTransform().LocalScale()); },
      [g, punch, freq](TD& t, float p) {
        // Vibrato counts half swings and the factor on the right damps them. With 10, k is 0.95 at
        // p = 0.05 and -0.85 at p = 0.15, so the scale swings to both sides of its start. It is 0
        // at both ends.
        float k = std::sin(math::Clamp01(p) * freq * 3.14159265f) * (1.0f - math::Clamp01(p));
        g->GetTransform().SetLocalScale(V3(t.from) + punch * k);
      });
  h.SetEase(Ease::Linear);
  return h;
}

// The widget tweens keep the object and a component pointer, and check the pointer with Alive on
// each use, because a component can go away before its object does.
TweenHandle Tweens::DOAnchorPos(RectTransform& rt, const Vector2& end, float d) {
  GameObject* g = rt.GetGameObject();
  RectTransform* c = &rt;
  return Values(
      g, d, Vector4(end, 0, 0),
      [g, c] {
        auto* r = Alive(g, c);
        // Only a placeholder: when the component is gone, the setter below writes nothing either.
        return r ? Vector4(r->AnchoredPosition(), 0, 0) : Vector4(0.0f);
      },
      [g, c](const Vector4& v) {
        if (auto* r = Alive(g, c)) r->SetAnchoredPosition({v.x, v.y});
      });
}
TweenHandle Tweens::DOSizeDelta(RectTransform& rt, const Vector2& end, float d) {
  GameObject* g = rt.GetGameObject();
  RectTransform* c = &rt;
  return Values(
      g, d, Vector4(end, 0, 0),
      [g, c] {
        auto* r = Alive(g, c);
        return r ? Vector4(r->SizeDelta(), 0, 0) : Vector4(0.0f);
      },
      [g, c](const Vector4& v) {
        if (auto* r = Alive(g, c)) r->SetSizeDelta({v.x, v.y});
      });
}
TweenHandle Tweens::DOFade(Graphic& gr, float endAlpha, float d) {
  GameObject* g = gr.GetGameObject();
  Graphic* c = &gr;
  return Values(
      g, d, Vector4(endAlpha, 0, 0, 0),
      [g, c] {
        auto* x = Alive(g, c);
        return Vector4(x ? x->Color().a : 1.0f, 0, 0, 0);
      },
      [g, c](const Vector4& v) {
        if (auto* x = Alive(g, c)) x->SetAlpha(v.x);
      });
}
TweenHandle Tweens::DOFade(CanvasGroup& cg, float endAlpha, float d) {
  GameObject* g = cg.GetGameObject();
  CanvasGroup* c = &cg;
  return Values(
      g, d, Vector4(endAlpha, 0, 0, 0),
      [g, c] {
        auto* x = Alive(g, c);
        return Vector4(x ? x->Alpha() : 1.0f, 0, 0, 0);
      },
      [g, c](const Vector4& v) {
        if (auto* x = Alive(g, c)) x->SetAlpha(v.x);
      });
}
TweenHandle Tweens::DOColor(Graphic& gr, const Vector4& end, float d) {
  GameObject* g = gr.GetGameObject();
  Graphic* c = &gr;
  return Values(
      g, d, end,
      [g, c] {
        auto* x = Alive(g, c);
        return x ? x->Color() : Vector4(1.0f);
      },
      [g, c](const Vector4& v) {
        // Eases that overshoot would otherwise push channels outside 0..1.
        if (auto* x = Alive(g, c)) x->SetColor(glm::clamp(v, Vector4(0.0f), Vector4(1.0f)));
      });
}
TweenHandle Tweens::DOFillAmount(Image& image, float end, float d) {
  GameObject* g = image.GetGameObject();
  Image* c = &image;
  return Values(
      g, d, Vector4(end, 0, 0, 0),
      [g, c] {
        auto* x = Alive(g, c);
        return Vector4(x ? x->FillAmount() : 0.0f, 0, 0, 0);
      },
      [g, c](const Vector4& v) {
        if (auto* x = Alive(g, c)) x->SetFillAmount(v.x);
      });
}

TweenHandle Tweens::To(World& world, std::function<float()> getter, std::function<void(float)> setter, float end,
                       float duration, GameObject* target) {
  TweenSystem* s = TweenSystem::Of(world);
  if (!s) {
    Log::Error("No tween system in the world: the tween does nothing.");
    return {};
  }
  return s->Add(
      target, duration,
      [getter, end](TD& t) {
        // Without a getter the tween starts from 0. Only the x slots are used, and the setter may
        // be empty too.
        t.from.x = getter ? getter() : 0.0f;
        t.to.x = t.relative ? t.from.x + end : end;
      },
      [setter](TD& t, float p) {
        if (setter) setter(t.from.x + (t.to.x - t.from.x) * p);
      });
}

TweenHandle Tweens::DelayedCall(World& world, float seconds, std::function<void()> callback, bool unscaled) {
  TweenSystem* s = TweenSystem::Of(world);
  if (!s) {
    Log::Error("No tween system in the world: the delayed call never runs.");
    return {};
  }
  // A tween without a target, a start function or a step function: its duration serves as the
  // timer, and the callback runs as its completion.
  TweenHandle h = s->Add(nullptr, seconds, nullptr, nullptr);
  h.SetEase(Ease::Linear).SetUpdate(unscaled).OnComplete(std::move(callback));
  return h;
}

// ---------------------------------------------------------------- by target or id

namespace {
// Runs fn on every live tween of the target and returns how many it was given. A null target, or
// one outside a world, gives 0 without logging an error.
template <typename F>
int ForTarget(GameObject* target, F&& fn) {
  if (!target || !target->GetWorld()) return 0;
  TweenSystem* s = TweenSystem::Of(*target->GetWorld());
  if (!s) return 0;
  int n = 0;
  for (uint64_t id : s->TweensOf(target)) {
    TweenHandle h(s, id);
    // Checked again for each id, because fn can run user callbacks that kill tweens later in the
    // list.
    if (h.IsActive()) {
      fn(h);
      ++n;
    }
  }
  return n;
}
// The same walk by string id, limited to the tween system of one world.
template <typename F>
int ForId(World& world, const std::string& id, F&& fn) {
  TweenSystem* s = TweenSystem::Of(world);
  if (!s) return 0;
  int n = 0;
  for (uint64_t tid : s->TweensWithId(id)) {
    TweenHandle h(s, tid);
    if (h.IsActive()) {
      fn(h);
      ++n;
    }
  }
  return n;
}
}  // namespace

int Tweens::Restart(GameObject* t, bool d) { return ForTarget(t, [&](TweenHandle& h) { h.Restart(d); }); }
int Tweens::Rewind(GameObject* t, bool d) { return ForTarget(t, [&](TweenHandle& h) { h.Rewind(d); }); }
int Tweens::Pause(GameObject* t) { return ForTarget(t, [](TweenHandle& h) { h.Pause(); }); }
int Tweens::Play(GameObject* t) { return ForTarget(t, [](TweenHandle& h) { h.Play(); }); }
// The result counts the tweens visited, including ones already completed, for which the call
// changes nothing.
int Tweens::Complete(GameObject* t) { return ForTarget(t, [](TweenHandle& h) { h.Complete(); }); }
int Tweens::Kill(GameObject* t, bool c) { return ForTarget(t, [&](TweenHandle& h) { h.Kill(c); }); }
// Keeps its own counter, since the number ForTarget returns would include paused and completed
// tweens.
int Tweens::Count(GameObject* target, bool playingOnly) {
  int n = 0;
  ForTarget(target, [&](TweenHandle& h) {
    if (!playingOnly || h.IsPlaying()) ++n;
  });
  return n;
}
int Tweens::Restart(World& w, const std::string& id, bool d) { return ForId(w, id, [&](TweenHandle& h) { h.Restart(d); }); }
int Tweens::Rewind(World& w, const std::string& id, bool d) { return ForId(w, id, [&](TweenHandle& h) { h.Rewind(d); }); }
int Tweens::Kill(World& w, const std::string& id, bool c) { return ForId(w, id, [&](TweenHandle& h) { h.Kill(c); }); }
int Tweens::Count(World& w, const std::string& id, bool playingOnly) {
  int n = 0;
  ForId(w, id, [&](TweenHandle& h) {
    if (!playingOnly || h.IsPlaying()) ++n;
  });
  return n;
}

}  // namespace engine
