// The game/ui folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/ui/buy_form.h"
#include "game/ui/common_button.h"
#include "game/ui/menu_form.h"
#include "game/ui/slider.h"
#include "game/ui/ugui_group_helper.h"
#include "game/ui/ui_helper.h"

namespace Quellar {

// Form logics go into the form logic registry and plain components into the component registry, so
// a new kind must be added to the one that matches its base.
void RegisterGameUiKinds() {
  // A function-local static is initialised once, so the registrations run on the first call and
  // later calls skip them.
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    auto& forms = framework::UIFormLogicRegistry::Instance();
    forms.Register<BuyForm>("Quellar.BuyForm");
    components.Register<CommonButton>("Quellar.CommonButton");
    forms.Register<MenuForm>("Quellar.MenuForm");
    components.Register<Slider>("Quellar.Slider");
    components.Register<UGuiGroupHelper>("Quellar.UGuiGroupHelper");
    components.Register<UIHelper>("Quellar.UIHelper");
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
