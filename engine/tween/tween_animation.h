#pragma once
// A tween authored on a layout object: what to animate, to which value, how long, ease, loops, delay.
//   { "type": "TweenAnimation", "animationType": "Fade", "endValue": 0.2, "duration": 0.5,
//     "ease": "InOutSine", "loops": -1, "loopType": "Yoyo", "delay": 0, "autoPlay": true, "id": "blink",
//     "target": "" }
// animationType: Move/LocalMove ([x,y,z]), AnchorPos ([x,y]), Rotate/LocalRotate ([x,y,z]), Scale (number or
// [x,y,z]), Fade (alpha of the CanvasGroup, else the Graphic), Color ([r,g,b,a]), FillAmount.
// The tween is made when the object first becomes active and is kept (not killed at its end) so that
// Tweens::Restart/Rewind on the object replay it; "autoPlay": false leaves it paused at its start.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/tween/tween.h"

namespace engine {

class TweenAnimation : public Component {
 public:
  enum class Kind { Move, LocalMove, AnchorPos, Rotate, LocalRotate, Scale, Fade, Color, FillAmount };

  Kind GetKind() const { return m_Kind; }
  TweenHandle Handle() const { return m_Handle; }
  /// Makes the tween if it is not there yet (it is made on the first enable anyway).
  TweenHandle CreateTween();
  void DORestart() { if (CreateTween()) m_Handle.Restart(true); }
  void DORewind() { if (CreateTween()) m_Handle.Rewind(true); }
  void DOPlay() { if (CreateTween()) m_Handle.Play(); }
  void DOPause() { m_Handle.Pause(); }
  void DOKill() { m_Handle.Kill(); m_Handle = {}; }

  void OnEnable() override;
  void OnDestroy() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  Kind m_Kind = Kind::Fade;
  nlohmann::json m_EndValue;
  float m_Duration = 1.0f;
  float m_Delay = 0.0f;
  Ease m_Ease = Ease::OutQuad;
  int m_Loops = 1;
  LoopType m_LoopType = LoopType::Restart;
  bool m_AutoPlay = true;
  bool m_Relative = false;
  bool m_Unscaled = false;
  std::string m_Id;
  std::string m_TargetPath;
  TweenHandle m_Handle;
};

}  // namespace engine
