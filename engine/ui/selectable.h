#pragma once
// Base of buttons and toggles: interactable flag, pressed state, and the state look of a target graphic
// (colour tint or sprite swap). Interactable in effect when its own flag and every canvas group above allow it.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_event.h"

namespace engine {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class Transition { None, ColorTint, SpriteSwap };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  struct ColorBlock {
    Vector4 normalColor{1.0f};
    Vector4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Vector4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Vector4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
  };
  struct SpriteState {
    std::string highlightedSprite;
    std::string pressedSprite;
    std::string disabledSprite;
  };

  bool Interactable() const { return m_Interactable; }
  void SetInteractable(bool v);
  /// Own flag and the canvas groups above.
  bool IsInteractable() const;
  State CurrentState() const;
  bool IsPressed() const { return m_Pressed; }

  Transition GetTransition() const { return m_Transition; }
  void SetTransition(Transition t) { m_Transition = t; }
  const ColorBlock& Colors() const { return m_Colors; }
  void SetColors(const ColorBlock& c) { m_Colors = c; }
  const SpriteState& Sprites() const { return m_Sprites; }
  void SetSprites(const SpriteState& s) { m_Sprites = s; }
  /// The graphic that shows the state (the Graphic on the same object unless set).
  Graphic* TargetGraphic() const;
  void SetTargetGraphic(Graphic* g) { m_TargetGraphic = g; }

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Deserialize(const nlohmann::json& data) override;

 protected:
  /// Applies the look of the current state to the target graphic.
  void ApplyState();

 private:
  bool m_Interactable = true;
  bool m_Pressed = false;
  bool m_Hovered = false;
  Transition m_Transition = Transition::ColorTint;
  ColorBlock m_Colors;
  SpriteState m_Sprites;
  Graphic* m_TargetGraphic = nullptr;
  std::string m_TargetPath;  // authored "targetGraphic": a child path
  State m_AppliedState = State::Normal;
};

}  // namespace engine
