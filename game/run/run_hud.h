#pragma once
// What the run shows on the main form while it goes on: the distance, fuel gauge, steering needle,
// banners, money and diamond effects and the road sign. The run talks to this rather than to the
// form directly, so a layout error in one widget is logged instead of ending the frame's step, and
// tests can watch the display.
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace Quellar {

class MenuForm;

class RunHud {
 public:
  virtual ~RunHud() = default;

  // The main form's own display operations.
  virtual void ShowPerfect() = 0;
  virtual void ChangeNoun(float angle) = 0;
  virtual void UpdataNowDis(int dis) = 0;
  virtual void UpdataMixDis(int dis) = 0;
  virtual void UpdateOil() = 0;
  virtual void UpdataMoney(int money, int change, bool jumpNuber) = 0;
  virtual void PlayGoldAnimator(int gold) = 0;
  virtual void PlayDiamondAnimator() = 0;

  // Widget operations of the form base, by widget name.
  virtual void UpdataText(const std::string& objName, int value) = 0;
  virtual void PlayAnimator(const std::string& objName, const std::string& stateName) = 0;
  virtual void PlayParticleSystem(const std::string& objName) = 0;
  virtual void UpdateFillAmount(const std::string& objName, float value) = 0;
  virtual void UpdateColor(const std::string& objName, const engine::Vector4& color) = 0;
  virtual void RewindTweenObj(const std::string& objName) = 0;
  virtual void ShowObject(const std::string& objName) = 0;
  virtual void HideObject(const std::string& objName) = 0;
  virtual void PlayUISound(int uiSoundId) = 0;

  /// The display of an open main form.
  static std::unique_ptr<RunHud> ForMenuForm(MenuForm* form);
};

}  // namespace Quellar
