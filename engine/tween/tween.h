#pragma once
// Tweens: a value of an object moved from its current value to a target over a time with an ease, stepped
// once per frame by the world's TweenSystem in game time (or real time with SetUpdate(true)).
//
//   Tweens::DORotate(car.GetTransform(), {0, angle, 0}, 1.0f).SetEase(Ease::InQuad);
//   Tweens::DOFade(*image, 1.0f, 1.0f).SetDelay(0.5f).OnComplete([] { ... });
//   Tweens::Restart(widget);   // every tween bound to the widget, from its start, delays included
//
// The start value is read when the tween starts (after its delay); restarts and rewinds go back to that
// value. Tweens bound to an object die with it. A finished tween is killed unless SetAutoKill(false) (authored
// tweens keep theirs so they can be restarted). Handles stay safe after a tween died: calls do nothing.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace engine {

class World;
class GameObject;
class Transform;
class Graphic;
class Image;
class CanvasGroup;
class RectTransform;
class TweenSystem;

enum class LoopType {
  Restart,     ///< each loop starts again from the start value
  Yoyo,        ///< forwards, backwards, forwards...
  Incremental  ///< each loop continues from where the last one ended
};

enum class RotateMode {
  Fast,             ///< the shortest way to the target orientation
  FastBeyond360,    ///< each Euler angle moves by its full difference (more than a turn if asked)
  LocalAxisAdd      ///< adds the Euler angles about the local axes
};

/// A light reference to a tween; methods return the handle for chaining.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenSystem* system, uint64_t id) : m_System(system), m_Id(id) {}

  TweenHandle& SetEase(Ease ease, const EaseParams& params = {});
  /// Any curve: t 0..1 -> eased progress.
  TweenHandle& SetEase(std::function<float(float)> curve);
  TweenHandle& SetDelay(float seconds);
  /// `loops` -1 repeats forever; 1 plays once.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// true: real time, unaffected by the game speed.
  TweenHandle& SetUpdate(bool unscaledTime);
  TweenHandle& SetAutoKill(bool autoKill);
  /// The end value is added to the start value.
  TweenHandle& SetRelative(bool relative = true);
  TweenHandle& SetId(std::string id);
  TweenHandle& SetTarget(GameObject* target);
  TweenHandle& OnStart(std::function<void()> callback);
  TweenHandle& OnUpdate(std::function<void()> callback);
  TweenHandle& OnStepComplete(std::function<void()> callback);
  TweenHandle& OnComplete(std::function<void()> callback);
  TweenHandle& OnKill(std::function<void()> callback);

  void Play();
  void Pause();
  /// Back to the start (delay included unless told otherwise) and playing.
  void Restart(bool includeDelay = true);
  /// Back to the start value, delay included, and paused.
  void Rewind(bool includeDelay = true);
  /// Jumps to the end (of all loops; infinite loops: the end of the current one) and completes.
  void Complete();
  void Kill(bool complete = false);
  /// Jumps to `seconds` of the whole tween (delay excluded).
  void Goto(float seconds, bool andPlay = false);

  /// Still exists (not killed).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  /// Seconds into the current loop (delay excluded).
  float Elapsed() const;
  /// Seconds of one loop.
  float Duration() const;
  int CompletedLoops() const;
  uint64_t Id() const { return m_Id; }
  explicit operator bool() const { return IsActive(); }

 private:
  TweenSystem* m_System = nullptr;
  uint64_t m_Id = 0;
};

/// Creating tweens and controlling them by target or id. A tween lives in the TweenSystem of its target's
/// world; without one an error is logged and a dead handle returned.
class Tweens {
 public:
  // Transforms.
  static TweenHandle DORotate(Transform& t, const Vector3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
  static TweenHandle DOLocalRotate(Transform& t, const Vector3& endEuler, float duration,
                                   RotateMode mode = RotateMode::Fast);
  static TweenHandle DOMove(Transform& t, const Vector3& end, float duration);
  static TweenHandle DOLocalMove(Transform& t, const Vector3& end, float duration);
  static TweenHandle DOLocalMoveX(Transform& t, float end, float duration);
  static TweenHandle DOLocalMoveY(Transform& t, float end, float duration);
  static TweenHandle DOScale(Transform& t, const Vector3& end, float duration);
  static TweenHandle DOScale(Transform& t, float end, float duration);
  /// A shake of the position about its start (strength per axis), ending where it began.
  static TweenHandle DOShakePosition(Transform& t, float duration, const Vector3& strength, int vibrato = 10);
  /// A punch of the scale (grows by `punch` and springs back).
  static TweenHandle DOPunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10);
  // Widgets.
  static TweenHandle DOAnchorPos(RectTransform& rt, const Vector2& end, float duration);
  static TweenHandle DOSizeDelta(RectTransform& rt, const Vector2& end, float duration);
  static TweenHandle DOFade(Graphic& g, float endAlpha, float duration);
  static TweenHandle DOFade(CanvasGroup& g, float endAlpha, float duration);
  static TweenHandle DOColor(Graphic& g, const Vector4& end, float duration);
  static TweenHandle DOFillAmount(Image& image, float end, float duration);
  /// A float of anything: `getter` is read at the start, `setter` gets every value. `target` (optional)
  /// binds it to an object.
  static TweenHandle To(World& world, std::function<float()> getter, std::function<void(float)> setter, float end,
                        float duration, GameObject* target = nullptr);
  /// Waits `seconds`, then runs OnComplete (a timer in the same clock as tweens).
  static TweenHandle DelayedCall(World& world, float seconds, std::function<void()> callback, bool unscaled = false);

  // By target object (tweens whose target is `target`) or by id. They return how many tweens they touched.
  static int Restart(GameObject* target, bool includeDelay = true);
  static int Rewind(GameObject* target, bool includeDelay = true);
  static int Pause(GameObject* target);
  static int Play(GameObject* target);
  static int Complete(GameObject* target);
  static int Kill(GameObject* target, bool complete = false);
  /// Tweens bound to `target` (playing or paused; `playingOnly`: playing ones).
  static int Count(GameObject* target, bool playingOnly = false);
  static bool IsTweening(GameObject* target) { return Count(target, true) > 0; }
  static int Restart(World& world, const std::string& id, bool includeDelay = true);
  static int Rewind(World& world, const std::string& id, bool includeDelay = true);
  static int Kill(World& world, const std::string& id, bool complete = false);
  static int Count(World& world, const std::string& id, bool playingOnly = false);
};

}  // namespace engine
