#pragma once
// Esc (and a phone's back key) answers the top dialog the way its own close button would: it
// presses that form's close button. A dialog without one (it must be answered) stays.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace Quellar {

class BackKey : public engine::Component {
 public:
  void Update() override;
  /// Presses the close button of the top-most open dialog. False when there is none to press.
  static bool CloseTopDialog();
  /// The close button of a form instance: an active, interactable button whose object name contains
  /// "close" or "back" (any letter case); null when the form has none.
  static engine::Button* FindCloseButton(engine::GameObject* formRoot);
};

}  // namespace Quellar
