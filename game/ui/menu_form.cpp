#include "game/ui/menu_form.h"

#include "engine/ui/pointer_event.h"
#include "framework/ui/ui_form_logic_registry.h"

namespace Quellar {

QUELLAR_REGISTER_UI_FORM_LOGIC(MenuForm, "Quellar.MenuForm");

void MenuForm::UpdataMoney(int, int, bool) {}
void MenuForm::UpdataDiamond(int, int, bool) {}
void MenuForm::UpdataNowDis(int) {}
void MenuForm::UpdataMixDis(int) {}
void MenuForm::UpdataLevelDis(int) {}
void MenuForm::UpdateOil() {}
void MenuForm::ShowPerfect() {}
void MenuForm::ShowArrow() {}
void MenuForm::ChangeNoun(float) {}
void MenuForm::UpdateLupai(const std::string&) {}
void MenuForm::PlayGoldAnimator(int) {}
void MenuForm::PlayDiamondAnimator() {}
void MenuForm::Flush() {}
void MenuForm::OnAddForceButtonClick(bool) {}
void MenuForm::OnDragButtonClick(bool) {}
void MenuForm::OnAddOilButtonClick(bool) {}
void MenuForm::OnAddOffLineButtonClick(bool) {}
void MenuForm::OnForceVideoReward() {}
void MenuForm::OnDragVideoReward() {}
void MenuForm::OnOilVideoReward() {}
void MenuForm::OnOffLineVideoReward() {}
void MenuForm::UpdateButton() {}
void MenuForm::ShowFreeUpgrade(int) {}
void MenuForm::CleanFreeUp() {}
void MenuForm::OnRectButtonDown(const engine::PointerEventData&) {}
void MenuForm::OnRectButtonDrag(const engine::PointerEventData&) {}
void MenuForm::OnRectButtonUp(const engine::PointerEventData&) {}
void MenuForm::OnCarButtonClick() {}
void MenuForm::OnSettingClick() {}
void MenuForm::OnShopClick() {}
void MenuForm::OnChallengeClick() {}
void MenuForm::OnChangeCar() {}
void MenuForm::OnInit(const std::any& userData) { UGuiForm::OnInit(userData); }
void MenuForm::OnOpen(const std::any& userData) { UGuiForm::OnOpen(userData); }
void MenuForm::OnClose(bool isShutdown, const std::any& userData) { UGuiForm::OnClose(isShutdown, userData); }
void MenuForm::OnResume() { UGuiForm::OnResume(); }
void MenuForm::OnReveal() { UGuiForm::OnReveal(); }
bool MenuForm::ReceiveMessage(const std::string& method, const std::string& argument) {
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
