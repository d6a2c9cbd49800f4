/*
 * Runs tweens and full-screen fades: each Step advances the tweens first, then the overlays. A
 * tween waits out its delay, captures its start values through setup, then gets its eased progress
 * through apply until its last loop ends. Tweens are heap objects owned by m_Tweens and indexed by
 * id in m_ById, so pointers to them survive growth of the vector. Killing first sets a flag;
 * Compact frees flagged tweens once no Step is running, because callbacks may kill tweens while
 * the list is being walked.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace engine {

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem* TweenSystem::Of(const World& world) { return world.GetSystem<TweenSystem>(); }

// A custom ease replaces the built-in one and gets its input clamped to 0..1. Its result is not
// clamped, so it may overshoot.
float TweenSystem::TweenData::EasedProgress(float t) const {
  if (customEase) return customEase(math::Clamp01(t));
  return EaseValue(ease, t, easeParams);
}

// A negative duration becomes 0, which finishes on the first advance after the delay. setup is
// stored and not run here, and the handle carries the id, so it goes through lookup and not a raw
// pointer.
TweenHandle TweenSystem::Add(GameObject* target, float duration, std::function<void(TweenData&)> setup,
                             std::function<void(TweenData&, float)> apply) {
  auto t = std::make_unique<TweenData>();
  t->id = m_NextId++;
  t->target = target;
  t->duration = std::max(0.0f, duration);
  t->setup = std::move(setup);
  t->apply = std::move(apply);
  TweenData* raw = t.get();
  m_ById[raw->id] = raw;
  m_Tweens.push_back(std::move(t));
  return TweenHandle(this, raw->id);
}

// A killed tween can stay in m_ById until Compact runs, so the flag is checked too and callers
// never get one that is about to be freed.
TweenSystem::TweenData* TweenSystem::Find(uint64_t id) {
  auto it = m_ById.find(id);
  return it == m_ById.end() || it->second->killed ? nullptr : it->second;
}

const TweenSystem::TweenData* TweenSystem::Find(uint64_t id) const {
  auto it = m_ById.find(id);
  return it == m_ById.end() || it->second->killed ? nullptr : it->second;
}

// Returns ids, not pointers, so a caller can kill tweens while going through the result. A null
// target gives an empty list, even if tweens without a target exist.
std::vector<uint64_t> TweenSystem::TweensOf(const GameObject* target) const {
  std::vector<uint64_t> out;
  if (!target) return out;
  for (auto& t : m_Tweens)
    if (!t->killed && t->target == target) out.push_back(t->id);
  return out;
}

std::vector<uint64_t> TweenSystem::TweensWithId(const std::string& id) const {
  std::vector<uint64_t> out;
  for (auto& t : m_Tweens)
    if (!t->killed && t->stringId == id) out.push_back(t->id);
  return out;
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  for (auto& t : m_Tweens)
    if (!t->killed) ++n;
  return n;
}

namespace {
void Call(const std::function<void()>& fn, const char* what) {
  if (fn) World::Guard(what, fn);
}
}  // namespace

// Turns loop index and elapsed time into a progress value. With duration 2, elapsed 0.5 and a
// linear ease, local is 0.25; in loop index 1 Yoyo gives 0.75, and in loop index 2 Incremental
// gives 2.25.
void TweenSystem::ApplyAt(TweenData& t) {
  // Jumping or completing can get here before Advance has started the tween, and apply needs the
  // start values that setup captures.
  if (!t.started) {
    t.started = true;
    if (t.setup) World::Guard("tween start", [&] { t.setup(t); });
  }
  float local = t.duration > 0.0f ? math::Clamp01(t.elapsed / t.duration) : 1.0f;
  float progress;
  switch (t.loopType) {
    case LoopType::Yoyo:
      // Odd loops feed the reversed time into the ease, so the way back retraces the same curve.
      progress = (t.completedLoops % 2 == 1) ? t.EasedProgress(1.0f - local) : t.EasedProgress(local);
      break;
    case LoopType::Incremental: progress = static_cast<float>(t.completedLoops) + t.EasedProgress(local); break;
    case LoopType::Restart:
    default: progress = t.EasedProgress(local); break;
  }
  if (t.apply) World::Guard("tween", [&] { t.apply(t, progress); });
}

// Outside a Step, an autoKill tween is freed in here, so callers must not touch t afterwards.
// KillTween switches autoKill off around its call for that reason.
void TweenSystem::CompleteTween(TweenData& t) {
  if (t.complete) return;
  t.complete = true;
  t.playing = false;
  Call(t.onComplete, "tween OnComplete");
  if (t.autoKill && !t.killed) KillTween(t, false);
}

void TweenSystem::Advance(TweenData& t, float dt) {
  if (t.killed || !t.playing || t.complete) return;
  if (t.delayElapsed < t.delay) {
    t.delayElapsed += dt;
    if (t.delayElapsed < t.delay) return;
    // Time left over after the delay goes into the tween. With delay 0.5, delayElapsed 0.4 and dt
    // 0.2, the remaining 0.1 is played in this same step.
    dt = t.delayElapsed - t.delay;
    t.delayElapsed = t.delay;
  }
  if (!t.started) {
    t.started = true;
    if (t.setup) World::Guard("tween start", [&] { t.setup(t); });
  }
  if (!t.startFired) {
    t.startFired = true;
    Call(t.onStart, "tween OnStart");
    // The onStart callback may have killed or paused the tween.
    if (t.killed || !t.playing) return;
  }
  t.elapsed += dt;
  // One long step can finish several loops. With duration 1, loops 3 and elapsed 2.5, two passes
  // end loops 0 and 1 and leave 0.5 in loop 2. A zero duration ends at once, even with endless
  // loops, or this would never exit.
  while (t.duration <= 0.0f || t.elapsed >= t.duration) {
    bool last = t.loops >= 0 && t.completedLoops + 1 >= t.loops;
    if (last || t.duration <= 0.0f) {
      t.elapsed = t.duration;
      // Apply needs the index of the last loop, not the loop count. Yoyo with 2 loops ends on
      // index 1, so it finishes back at its start value.
      if (t.loops >= 0) t.completedLoops = std::max(0, t.loops - 1);
      ApplyAt(t);
      t.completedLoops = std::max(1, t.loops);
      Call(t.onUpdate, "tween OnUpdate");
      Call(t.onStepComplete, "tween OnStepComplete");
      CompleteTween(t);
      return;
    }
    // Show the end of this loop before the next begins (an incremental loop builds on it).
    float over = t.elapsed - t.duration;
    t.elapsed = t.duration;
    ApplyAt(t);
    ++t.completedLoops;
    // Carries the excess time into the next loop, so looping does not drift with the frame rate.
    t.elapsed = over;
    Call(t.onStepComplete, "tween OnStepComplete");
    if (t.killed || !t.playing) return;
  }
  ApplyAt(t);
  Call(t.onUpdate, "tween OnUpdate");
}

// With complete set, the tween first jumps to its end value and fires onComplete; an endless one
// stops at the end of its current loop. Outside a Step, t is freed before this returns.
void TweenSystem::KillTween(TweenData& t, bool complete) {
  if (t.killed) return;
  if (complete && !t.complete) {
    bool autoKill = t.autoKill;
    t.autoKill = false;  // killed here, once
    if (t.loops < 0) {
      t.elapsed = t.duration;
      ApplyAt(t);
    } else {
      t.elapsed = t.duration;
      t.completedLoops = std::max(0, t.loops - 1);
      ApplyAt(t);
      t.completedLoops = t.loops;
    }
    CompleteTween(t);
    t.autoKill = autoKill;
  }
  // Set before onKill runs, so a callback that kills the same tween again returns at the top and
  // Find no longer gives it out.
  t.killed = true;
  t.playing = false;
  Call(t.onKill, "tween OnKill");
  if (m_Stepping == 0) Compact();
}

// Keeps `started`, so a replay uses the start values captured the first time. A tween that has not
// started is not applied here; its values are captured when it first advances. onStart fires again
// either way.
void TweenSystem::RestartTween(TweenData& t, bool includeDelay) {
  t.complete = false;
  t.playing = true;
  t.completedLoops = 0;
  t.elapsed = 0.0f;
  t.delayElapsed = includeDelay ? 0.0f : t.delay;
  t.startFired = false;
  if (t.started) ApplyAt(t);
}

void TweenSystem::RewindTween(TweenData& t, bool includeDelay) {
  RestartTween(t, includeDelay);
  t.playing = false;
}

// Jumps to a time counted across loops, past any delay. With duration 2 and 4 loops, 5 seconds
// lands in loop index 2 with 1 second elapsed.
void TweenSystem::GotoTween(TweenData& t, float seconds, bool andPlay) {
  seconds = std::max(0.0f, seconds);
  t.delayElapsed = t.delay;
  t.complete = false;
  if (t.duration <= 0.0f) {
    t.playing = true;
    Advance(t, 0.0f);
    return;
  }
  int loop = static_cast<int>(std::floor(seconds / t.duration));
  if (t.loops >= 0 && loop >= t.loops) {
    // A time at or past the end goes through Advance with no extra time, so the normal completion
    // path fires the callbacks and may free t.
    t.playing = true;
    t.completedLoops = t.loops - 1;
    t.elapsed = t.duration;
    Advance(t, 0.0f);
    return;
  }
  t.completedLoops = loop;
  t.elapsed = seconds - static_cast<float>(loop) * t.duration;
  ApplyAt(t);
  t.playing = andPlay;
}

void TweenSystem::Compact() {
  auto it = std::remove_if(m_Tweens.begin(), m_Tweens.end(), [&](const std::unique_ptr<TweenData>& t) {
    if (!t->killed) return false;
    // The id is read and dropped here, before the erase below destroys the tween.
    m_ById.erase(t->id);
    return true;
  });
  m_Tweens.erase(it, m_Tweens.end());
}

void TweenSystem::Step(float gameDelta, float realDelta) {
  // A counter and not a flag, so a Step nested inside a callback does not compact the list under
  // the outer one.
  ++m_Stepping;
  // Tweens made during this step begin next frame.
  size_t n = m_Tweens.size();
  // Walks by index because a callback may add tweens and reallocate the vector.
  for (size_t i = 0; i < n && i < m_Tweens.size(); ++i) {
    TweenData& t = *m_Tweens[i];
    Advance(t, t.unscaled ? realDelta : gameDelta);
  }
  --m_Stepping;
  if (m_Stepping == 0) Compact();

  for (auto& o : m_Overlays) {
    OverlayFade& f = o.fade;
    if (!f.active) continue;
    f.elapsed += f.unscaled ? realDelta : gameDelta;
    float p = f.duration > 0.0f ? math::Clamp01(f.elapsed / f.duration) : 1.0f;
    // With from 0, to 1, duration 2 and a linear ease, 0.5 seconds gives alpha 0.25. The clamp
    // cuts off eases that overshoot.
    o.overlay.alpha = math::Clamp01(f.from + (f.to - f.from) * EaseValue(f.ease, p));
    if (p >= 1.0f) {
      o.overlay.alpha = math::Clamp01(f.to);
      f.active = false;
    }
  }
}

void TweenSystem::AfterFixedSteps(World& world) {
  Step(world.GetTime().deltaTime, world.GetTime().unscaledDeltaTime);
}

// Stops tweens before apply can reach the destroyed target. The flags are set directly, so no
// onKill or onComplete fires and the list is not compacted inside the loop.
void TweenSystem::OnObjectDestroyed(World&, GameObject& object) {
  bool any = false;
  for (auto& t : m_Tweens)
    if (!t->killed && t->target == &object) {
      t->killed = true;
      t->playing = false;
      any = true;
    }
  if (any && m_Stepping == 0) Compact();
}

int TweenSystem::AddFadeOverlay(const Vector4& color, int depth, float alpha, std::string texture) {
  OverlayEntry e;
  e.overlay.id = m_NextOverlayId++;
  e.overlay.color = color;
  e.overlay.depth = depth;
  e.overlay.alpha = math::Clamp01(alpha);
  e.overlay.texture = std::move(texture);
  m_Overlays.push_back(std::move(e));
  return m_Overlays.back().overlay.id;
}

void TweenSystem::FadeOverlayTo(int id, float alpha, float duration, Ease ease, bool unscaled) {
  for (auto& o : m_Overlays)
    if (o.overlay.id == id) {
      // Starts from the alpha shown now, so replacing a running fade causes no jump. An unknown id
      // does nothing.
      o.fade = {o.overlay.alpha, alpha, std::max(0.0f, duration), 0.0f, ease, unscaled, true};
      if (duration <= 0.0f) {
        o.overlay.alpha = math::Clamp01(alpha);
        o.fade.active = false;
      }
    }
}

void TweenSystem::SetFadeOverlayAlpha(int id, float alpha) {
  for (auto& o : m_Overlays)
    if (o.overlay.id == id) {
      o.overlay.alpha = math::Clamp01(alpha);
      // Ends a running fade, which would otherwise overwrite this alpha on the next Step.
      o.fade.active = false;
    }
}

void TweenSystem::RemoveFadeOverlay(int id) {
  m_Overlays.erase(std::remove_if(m_Overlays.begin(), m_Overlays.end(),
                                  [&](const OverlayEntry& o) { return o.overlay.id == id; }),
                   m_Overlays.end());
}

// The pointer goes into m_Overlays, so adding or removing an overlay can invalidate it.
const FadeOverlay* TweenSystem::GetFadeOverlay(int id) const {
  for (auto& o : m_Overlays)
    if (o.overlay.id == id) return &o.overlay;
  return nullptr;
}

std::vector<FadeOverlay> TweenSystem::FadeOverlays() const {
  std::vector<FadeOverlay> out;
  for (auto& o : m_Overlays) out.push_back(o.overlay);
  // The stable sort keeps overlays of equal depth in the order they were added.
  std::stable_sort(out.begin(), out.end(), [](const FadeOverlay& a, const FadeOverlay& b) { return a.depth < b.depth; });
  return out;
}

}  // namespace engine
