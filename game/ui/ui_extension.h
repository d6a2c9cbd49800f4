#pragma once
// Forms are opened, found and closed by their form id through the UIForm table.
#include <any>
#include <optional>
#include <string>

#include "game/shell/constant.h"

namespace framework {
class UIComponent;
}

namespace Quellar {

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
};

}  // namespace Quellar
