#include "game/dialogs/unlock_car_dialog_from.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/datanode/data_node_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/data_rows.h"
#include "game/dialogs/dialog_support.h"
#include "game/native/sdk_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

namespace {
constexpr int kUnlockSound = 20002;
}

std::string UnlockCarDialogFrom::ModelNameOf(int carId) {
  // The announced car's own paint: its page and its place on that page, as the garage names them.
  const int index = carId - 10001;
  return DialogSupport::CarModelName(index / 5 + 1, index % 5 + 1);
}

void UnlockCarDialogFrom::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  const DRCar* const* row = std::any_cast<const DRCar*>(&userData);
  if (!row || !*row) {
    Log::Error("The unlock dialog was opened without a car; it closes.");
    car = nullptr;
    Close(true);
    GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
    return;
  }
  car = *row;
  UpdataText("CarUnlockName", {car->CarName()});
  ShowObject("CarMod");
  const std::string name = ModelNameOf(car->Id());
  engine::GameObject* holder = GetObj("CarMod");
  if (!holder->FindChild(name)) {
    auto alive = engine::Weak(this);
    DialogSupport::LoadCarModel(
        name, alive,
        // A model that arrives after the dialog moved on to another car (or closed) is dropped.
        [this, alive, name]() -> engine::GameObject* {
          if (!alive || !Available() || !car || ModelNameOf(car->Id()) != name) return nullptr;
          return gameObjects().Find("CarMod");
        },
        [](engine::GameObject* model) { model->SetActive(true); });
  }
  DialogSupport::PlayFormState(*this, "FormIn");
  PlayUISound(kUnlockSound);
}

void UnlockCarDialogFrom::OnSuerButtonClick() {
  if (!canClick || !car) return;
  canClick = false;
  auto* settings = GameEntry::Setting();
  settings->SetInt(S::CarId(car->Id()), 1);
  settings->SetInt(S::UserCarId, car->Id());
  settings->Save();
  GameEntry::SDK()->OnEvent(AnalyticsEvent::CarObtained, std::to_string(car->Id()));
  // The car stays on show while the dialog fades out (hidden first, the window faded out empty);
  // the close takes the model away.
  Close();
  if (MenuForm* menu = DialogSupport::MainForm()) menu->OnChangeCar();
}

void UnlockCarDialogFrom::OnClose(bool isShutdown, const std::any& userData) {
  UGuiForm::OnClose(isShutdown, userData);
  if (isShutdown) return;
  // The next opening loads its model again.
  if (engine::GameObject* holder = gameObjects().Find("CarMod"))
    if (engine::World* world = holder->GetWorld())
      for (engine::GameObject* child : std::vector<engine::GameObject*>(holder->Children())) world->Destroy(child);
  GameEntry::DataNode()->SetBool(S::CanShowCarUnlock, true);
}

void UnlockCarDialogFrom::OnDestroy() {
  UGuiForm::OnDestroy();
}

bool UnlockCarDialogFrom::ReceiveMessage(const std::string& method, const std::string& argument) {
  if (method == "OnSuerButtonClick") {
    OnSuerButtonClick();
    return true;
  }
  return UGuiForm::ReceiveMessage(method, argument);
}

}  // namespace Quellar
