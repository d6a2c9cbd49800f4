#pragma once
// The look of a control that can do nothing right now: its button stops taking presses, it turns
// grey and its labels dim, and a press on it puts the reason (a localization key) on its label for a
// moment. Usable again, it gets its own look back.
//
//   ControlLook::Set(GetObj("Ads"), videoReady, "Why.NoVideo");
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_event.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Quellar {

class ControlLook final : public engine::Component, public engine::IPointerClickHandler {
 public:
  /// Sprite of a control that can do nothing.
  static constexpr const char* kUnavailableSprite = "Assets/GameMain/UI/UISprites/Other/gray.png";
  /// Seconds the reason stays on the label.
  static constexpr float kReasonSeconds = 2.0f;

  /// Shows `control` usable or not; `reasonKey` is what a press says while it is not. Null control: nothing.
  static ControlLook* Set(engine::GameObject* control, bool available, const std::string& reasonKey = {});

  bool Available() const { return m_Available; }
  /// The text a refused press put on the label (empty when none is showing).
  const std::string& ShownReason() const { return m_ShownReason; }
  /// As a press on the control: says why when it can do nothing. True when it said so.
  bool Refuse();

  void OnPointerClick(engine::PointerEventData& eventData) override;
  void Update() override;

 private:
  struct Label {
    engine::Text* text;
    engine::Vector4 color;
  };
  void Capture();
  void Apply();
  void RestoreLabel();

  bool m_Captured = false;
  bool m_Available = true;
  std::string m_ReasonKey;
  engine::Button* m_Button = nullptr;
  engine::Image* m_Image = nullptr;
  std::vector<Label> m_Labels;
  std::string m_ShownReason;
  engine::Text* m_ReasonLabel = nullptr;  // the label the reason is on
  std::string m_LabelBefore;
  float m_ReasonLeft = 0.0f;
};

}  // namespace Quellar
