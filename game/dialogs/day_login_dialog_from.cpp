/*
 * Shows the daily login gift for the day passed in at opening and hands it out when the button is
 * pressed. OnOpen stores the day and starts the day's animation after a short wait;
 * OnSuerButtonClick closes the form and pays diamonds or a car. The CanShowCarUnlock data node
 * holds back the ready screen, so each path must either set it or open the car announcement.
 */
#include "game/dialogs/day_login_dialog_from.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/data/wallet.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

DayLoginDialogFrom::Gift DayLoginDialogFrom::GiftOf(int day) {
  switch (day) {
    case 1: return {50, 0};
    case 2: return {0, 10086};
    case 3: return {100, 0};
    case 4: return {0, 10091};
    // Covers day 5, later days and also a day below 1. In each gift one of the two numbers is 0,
    // and a car id of 0 is what marks a diamond gift.
    default: return {0, 10096};
  }
}

void DayLoginDialogFrom::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // The pointer form of any_cast gives null, without throwing, when the value is empty or not
  // exactly an int.
  const int* boxed = std::any_cast<int>(&userData);
  if (!boxed) {
    Log::Error("The daily login dialog was opened without its day; it closes.");
    Close(true);
    GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);  // the ready screen goes on
    return;
  }
  day = *boxed;
  DialogSupport::PlayFormState(*this, "FormIn");
  // The layout has the five days; a later day shows as the last one (and gets its gift).
  const int shown = day >= 1 && day <= 5 ? day : 5;
  // The lambda runs after OnOpen has returned, so it takes its own copy of shown.
  StartRoutine(OpenWait(0.4f, [this, shown] {
    DialogSupport::PlayFormState(*this, "Day" + std::to_string(shown));
    // Stops the effects of all five days first, so that just the shown day's plays.
    for (int i = 1; i <= 5; ++i)
      if (auto* ps = GetObj("qiandao" + std::to_string(i))->GetComponent<engine::ParticleSystem>()) ps->Stop();
    PlayParticleSystem("qiandao" + std::to_string(shown));
  }));
}

void DayLoginDialogFrom::OnSuerButtonClick() {
  // The dialog stays on screen while it fades out: one gift per opening.
  if (!canClick) return;
  // Cleared before anything is paid, so a repeated press returns above.
  canClick = false;
  HideObject("CarMod1");
  HideObject("CarMod2");
  HideObject("CarMod3");
  Close();
  MenuForm* menu = DialogSupport::MainForm();
  auto* settings = GameEntry::Setting();
  const Gift gift = GiftOf(day);
  if (gift.carId == 0) {
    // Wallet saves the balance itself and returns the new total, which the menu shows together
    // with the gain.
    int total = Wallet(*settings).AddDiamonds(gift.diamonds);
    if (menu) menu->UpdataDiamond(total, gift.diamonds, true);
    GameEntry::SDK()->OnEvent(AnalyticsEvent::DiamondGain, std::to_string(gift.diamonds));
    GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
  } else {
    settings->SetInt(S::CarId(gift.carId), 1);
    // The gift car also becomes the current car. Both settings are written before the row lookup,
    // so the player gets the car even if the table has no row for it.
    settings->SetInt(S::UserCarId, gift.carId);
    GameEntry::SDK()->OnEvent(AnalyticsEvent::CarObtained, std::to_string(gift.carId));
    const DRCar* row = DataTableExtension::FindRow<DRCar>(gift.carId);
    if (row) {
      // The any holds a const DRCar*, and the form that opens must cast to exactly that type.
      // CanShowCarUnlock is not set on this path.
      UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::UnlockCarDialogFrom, std::any(row));
    } else {
      // Without the announcement nothing would let the ready screen go on.
      Log::Error("The login gift car '{0}' has no row in the Car table.", gift.carId);
      GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
    }
  }
  // Needed for the car settings, which nothing above has saved.
  settings->Save();
}

bool DayLoginDialogFrom::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnSuerButtonClick") {
    OnSuerButtonClick();
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
