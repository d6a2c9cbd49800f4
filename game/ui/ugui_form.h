#pragma once
// Base of every screen and dialog of the game.
#include <memory>

#include "framework/resource/resource_component.h"
#include "framework/ui/ui_form_logic.h"

namespace Quellar {

class UGuiForm : public framework::UIFormLogic {
 public:
  static constexpr int DepthFactor = 100;
  static constexpr float FadeTime = 0.4f;

  /// The game's main font (loaded once during preload).
  static void SetMainFont(framework::AssetPtr font) { s_MainFont = std::move(font); }
  static const framework::AssetPtr& MainFont() { return s_MainFont; }

 private:
  static inline framework::AssetPtr s_MainFont;
};

}  // namespace Quellar
