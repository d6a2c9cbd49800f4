#pragma once
// Holds and steps the tweens and full-screen fade overlays of a world, once per frame after the fixed
// physics steps (before LateUpdate). Installed by InstallUIModule.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace engine {

/// A full-screen colour drawn over the 3D image and every canvas; higher depth on top.
struct FadeOverlay {
  int id = 0;
  Vector4 color{0, 0, 0, 1};  ///< rgb of the overlay (a of the colour multiplies alpha)
  std::string texture;        ///< optional content path of a texture tinted by color
  int depth = 99;
  float alpha = 0.0f;         ///< current opacity 0..1
  /// Colour to draw: rgb, and a = color.a * alpha.
  Vector4 DrawColor() const { return {color.r, color.g, color.b, color.a * alpha}; }
};

class TweenSystem final : public System {
 public:
  SystemPhase Phase() const override { return SystemPhase::Tweens; }
  struct TweenData;

  TweenSystem();
  ~TweenSystem() override;

  static TweenSystem* Of(const World& world);

  /// Adds a tween. `setup` is called when it starts (after its delay) and gets the tween to capture start
  /// values; `apply` gets the eased progress (may leave 0..1 with back/elastic) and the loop index.
  TweenHandle Add(GameObject* target, float duration, std::function<void(TweenData&)> setup,
                  std::function<void(TweenData&, float eased)> apply);
  TweenData* Find(uint64_t id);
  const TweenData* Find(uint64_t id) const;
  /// Every live tween bound to `target`, or with this id.
  std::vector<uint64_t> TweensOf(const GameObject* target) const;
  std::vector<uint64_t> TweensWithId(const std::string& id) const;
  int ActiveCount() const;

  /// Steps every tween by the frame's time (tests may call it directly).
  void Step(float gameDelta, float realDelta);

  // Full-screen fades.
  int AddFadeOverlay(const Vector4& color, int depth = 99, float alpha = 0.0f, std::string texture = {});
  /// Fades from the current alpha to `alpha`.
  void FadeOverlayTo(int id, float alpha, float duration, Ease ease = Ease::Linear, bool unscaled = false);
  void SetFadeOverlayAlpha(int id, float alpha);
  void RemoveFadeOverlay(int id);
  const FadeOverlay* GetFadeOverlay(int id) const;
  /// Sorted by depth, lowest (drawn first) first.
  std::vector<FadeOverlay> FadeOverlays() const;

  void AfterFixedSteps(World& world) override;
  void OnObjectDestroyed(World& world, GameObject& object) override;

  struct TweenData {
    uint64_t id = 0;
    GameObject* target = nullptr;
    std::string stringId;
    float duration = 0.0f;
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    float elapsed = 0.0f;  // within the current loop
    int loops = 1;
    int completedLoops = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    EaseParams easeParams;
    std::function<float(float)> customEase;
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;
    bool playing = true;
    bool started = false;   // start values captured
    bool startFired = false;
    bool complete = false;
    bool killed = false;
    std::function<void(TweenData&)> setup;
    std::function<void(TweenData&, float)> apply;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    /// Start and end values for the built-in tweens (up to four floats or a rotation).
    Vector4 from{0.0f}, to{0.0f};
    Quaternion fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};

    float EasedProgress(float t) const;
  };

 private:
  friend class TweenHandle;
  void ApplyAt(TweenData& t);  // applies the value of the current loop position
  void Advance(TweenData& t, float dt);
  void CompleteTween(TweenData& t);
  void KillTween(TweenData& t, bool complete);
  void RestartTween(TweenData& t, bool includeDelay);
  void RewindTween(TweenData& t, bool includeDelay);
  void GotoTween(TweenData& t, float seconds, bool andPlay);
  void Compact();

  std::vector<std::unique_ptr<TweenData>> m_Tweens;
  std::unordered_map<uint64_t, TweenData*> m_ById;
  uint64_t m_NextId = 1;
  int m_Stepping = 0;

  struct OverlayFade {
    float from = 0, to = 0, duration = 0, elapsed = 0;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    bool active = false;
  };
  struct OverlayEntry {
    FadeOverlay overlay;
    OverlayFade fade;
  };
  std::vector<OverlayEntry> m_Overlays;
  int m_NextOverlayId = 1;
};

}  // namespace engine
