// The game/dialogs folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/dialogs/challenge_dialog_from.h"
#include "game/dialogs/day_login_dialog_from.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/dialogs/guide_dialog_from.h"
#include "game/dialogs/setting_form.h"
#include "game/dialogs/shop_dialog_from.h"
#include "game/dialogs/ui_model_anchor.h"
#include "game/dialogs/unlock_car_dialog_from.h"

namespace Quellar {

// Fills the registries through which content files find these classes by name. The static local
// runs its lambda on the first call only, so calling this again registers nothing twice.
void RegisterGameDialogsKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    auto& forms = framework::UIFormLogicRegistry::Instance();
    // The string is the key that content uses, so renaming a class must leave it as it is, or
    // content that refers to it no longer resolves.
    forms.Register<ChallengeDialogFrom>("Quellar.ChallengeDialogFrom");
    forms.Register<DayLoginDialogFrom>("Quellar.DayLoginDialogFrom");
    forms.Register<GetMoneyDialogFrom>("Quellar.GetMoneyDialogFrom");
    forms.Register<GuideDialogFrom>("Quellar.GuideDialogFrom");
    forms.Register<SettingForm>("Quellar.SettingForm");
    forms.Register<ShopDialogFrom>("Quellar.ShopDialogFrom");
    // The one entry here that goes to the component registry; the others are form logic.
    components.Register<UIModelAnchor>("Quellar.UIModelAnchor");
    forms.Register<UnlockCarDialogFrom>("Quellar.UnlockCarDialogFrom");
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
