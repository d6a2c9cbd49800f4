#pragma once
// A layout behaviour for plain buttons: dims on hover, dims more while pressed, and calls its hover and
// click events. Only the primary pointer counts.
//   { "type": "Quellar.CommonButton", "onHover": [...], "onClick": [...] }
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {
class CanvasGroup;
}

namespace Quellar {

class CommonButton : public engine::Component,
                     public engine::IPointerEnterHandler,
                     public engine::IPointerExitHandler,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
 public:
  static constexpr float FadeTime = 0.3f;
  static constexpr float OnHoverAlpha = 0.7f;
  static constexpr float OnClickAlpha = 0.6f;

  engine::UIEvent<> m_OnHover;
  engine::UIEvent<> m_OnClick;

  engine::CanvasGroup* GetCanvasGroup() const { return m_CanvasGroup; }

  void OnPointerEnter(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  void Awake() override;
  void OnDisable() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  static bool Primary(const engine::PointerEventData& e) { return e.pointerId == 0; }
  engine::CanvasGroup* m_CanvasGroup = nullptr;
};

}  // namespace Quellar
