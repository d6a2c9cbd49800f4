#pragma once
// A pressable widget: a click (press and release over it, no drag) while interactable calls onClick.
#include <nlohmann/json_fwd.hpp>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
 public:
  /// Listeners, then the layout's persistent calls ("onClick" in content).
  UIEvent<> onClick;

  /// Clicks it as a player would (does nothing when not interactable or inactive).
  void Press();
  void OnPointerClick(PointerEventData& eventData) override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace engine
