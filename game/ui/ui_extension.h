#pragma once
// Forms are opened, found and closed by their form id through the UIForm table.
#include <any>
#include <optional>
#include <string>

#include "engine/core/routine.h"
#include "game/shell/constant.h"

namespace engine {
class CanvasGroup;
}
namespace framework {
class UIComponent;
}

namespace Quellar {

class Slider;
class UGuiForm;

class UIExtension {
 public:
  /// The serial id of the form being opened; nothing when the id has no row or a single-instance form
  /// of that asset is already open or loading.
  static std::optional<int> OpenUIForm(framework::UIComponent* uiComponent, int uiFormId, std::any userData = {});
  static std::optional<int> OpenUIForm(framework::UIComponent* uiComponent, UIFormId uiFormId, std::any userData = {}) {
    return OpenUIForm(uiComponent, static_cast<int>(uiFormId), std::move(userData));
  }
  static bool HasUIForm(framework::UIComponent* uiComponent, int uiFormId, const std::string& uiGroupName = {});
  /// The open form's logic, or null.
  static UGuiForm* GetUIForm(framework::UIComponent* uiComponent, int uiFormId, const std::string& uiGroupName = {});
  static UGuiForm* GetUIForm(framework::UIComponent* uiComponent, UIFormId uiFormId) {
    return GetUIForm(uiComponent, static_cast<int>(uiFormId));
  }
  static void CloseUIForm(framework::UIComponent* uiComponent, UGuiForm* uiForm);

  // Per-frame routines: start them on a host component. With duration <= 0 they set the target at once.
  /// Moves the group's opacity linearly to `alpha`, ending exactly on it.
  static engine::Routine FadeToAlpha(engine::CanvasGroup* canvasGroup, float alpha, float duration);
  /// Scales the group's object uniformly from its x scale to `value`; the opacity is left alone.
  static engine::Routine SclaeTo(engine::CanvasGroup* canvasGroup, float value, float duration);
  /// Moves the slider's value to `value`; it notifies its listeners on each step.
  static engine::Routine SmoothValue(Slider* slider, float value, float duration);
};

}  // namespace Quellar
