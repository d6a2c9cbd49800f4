// Developer tool: starts the game in a window, waits for the ready screen, opens one of the garage or
// dialog forms with sample data and saves a picture of the last frame.
//
//   quellar-formshot --form 103 --out /tmp/garage.png [--frames 400] [--after N] [--arg N] [--save-dir DIR]
//
// --arg is the form's sample: the reward (101: 1 run, 2 offline), the login day (105), the guide step
// (106), the car id (104); the garage (103) with --arg 1 plays the level-up. --after N opens the form N
// frames before the picture (to catch an animation); without it the form opens once the ready screen is.
// The garage can be shown on another page and position: --page P --position Q (ten frames after it opened).
// --set KEY=N (repeatable) saves an int setting just before the form opens (task progress, levels, ...);
// --press NAME presses the button of that widget five frames after the form opened (the shop's Claim).
#include <any>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/button.h"
#include "engine/core/game_object.h"
#include "engine/ui/paged_view.h"
#include "engine/ui/toggle.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/data_rows.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/shell/constant.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/buy_form.h"
#include "game/ui/ui_extension.h"

using namespace Quellar;

int main(int argc, char** argv) {
  GameOptions options;
  options.headless = false;
  options.frames = 400;
  options.seed = 7;
  int form = 103, arg = 0, after = -1, page = 0, position = 0;
  std::vector<std::pair<std::string, int>> saved;
  std::string press;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--form") form = std::atoi(v.c_str());
    else if (a == "--out") options.screenshot = v;
    else if (a == "--frames") options.frames = std::atoi(v.c_str());
    else if (a == "--arg") arg = std::atoi(v.c_str());
    else if (a == "--after") after = std::atoi(v.c_str());
    else if (a == "--page") page = std::atoi(v.c_str());
    else if (a == "--position") position = std::atoi(v.c_str());
    else if (a == "--save-dir") options.saveDir = v;
    else if (a == "--press") press = v;
    else if (a == "--set" && v.find('=') != std::string::npos)
      saved.emplace_back(v.substr(0, v.find('=')), std::atoi(v.substr(v.find('=') + 1).c_str()));
    else {
      std::fprintf(stderr, "quellar-formshot: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  GameApp app(options);
  if (!app.Boot()) return 1;
  bool opened = false;
  int settle = 30;  // frames for the ready screen's own forms to finish opening
  int frame = 0, openedAt = 0;
  app.SetBeforeFrame([&](GameApp&) {
    ++frame;
    if (opened && form == 103 && frame == openedAt + 10 && (page || position))
      if (auto* garage = dynamic_cast<BuyForm*>(UIExtension::GetUIForm(GameEntry::UI(), 103))) {
        if (page) garage->GetObj("PagePreviews")->GetComponent<engine::PagedView>()->SetPage(page, false);
        if (position)
          garage->GetObj("Xuanze")->FindChild(std::to_string(position))->GetComponent<engine::Toggle>()->SetIsOn(true);
      }
    if (opened && !press.empty() && frame == openedAt + 5)
      if (auto* shown = UIExtension::GetUIForm(GameEntry::UI(), form))
        if (auto* target = shown->GetGameObject()->FindDescendant(press))
          if (auto* b = target->GetComponent<engine::Button>()) b->Press();
    auto* procedure = GameEntry::Procedure();
    auto* ready = procedure ? dynamic_cast<ProcedureReady*>(procedure->CurrentProcedure()) : nullptr;
    if (opened || !ready || !ready->CanStart() || --settle > 0) return;
    if (after >= 0 && frame < options.frames - after) return;
    opened = true;
    openedAt = frame;
    std::any userData;
    switch (form) {
      case 101: userData = GetMoneyDialogParams{arg == 2 ? 2 : 1, 1250}; break;
      case 103: if (arg == 1) { GameEntry::DataNode()->SetInt(Constant::Setting::LevelUpCount, 2); userData = true; } break;
      case 104: {
        const auto* cars = GameEntry::DataTable()->GetDataTable<DRCar>();
        userData = cars ? cars->GetDataRow(arg ? arg : 10086) : nullptr;
        break;
      }
      case 105: userData = arg ? arg : 2; break;
      case 106: userData = arg ? arg : 3; break;
      default: break;
    }
    for (const auto& [key, value] : saved) GameEntry::Setting()->SetInt(key, value);
    GameEntry::Setting()->Save();
    // The first-run guide would cover the picture of every other form.
    if (auto* guide = UIExtension::GetUIForm(GameEntry::UI(), 106)) UIExtension::CloseUIForm(GameEntry::UI(), guide);
    UIExtension::OpenUIForm(GameEntry::UI(), form, userData);
  });
  return app.Run();
}
