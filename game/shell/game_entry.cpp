/*
 * Fills the static service pointers from the service registry when the root object starts, and
 * turns the time between leaving the app and returning to it into a reward. Start must have run
 * before other code reads a pointer, and a service that was not found stays null after an error
 * line. The pause handler works through the same pointers: leaving stores the time in the
 * settings, and returning either opens the reward dialog at once or sets a data node flag for a
 * later moment.
 */
#include "game/shell/game_entry.h"

#include <algorithm>

#include "engine/core/log.h"
#include "framework/base/base_component.h"
#include "framework/base/service_registry.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/debugger/debugger_component.h"
#include "framework/download/download_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/fsm/fsm_component.h"
#include "framework/localization/localization_component.h"
#include "framework/network/network_component.h"
#include "framework/objectpool/object_pool_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/resource/resource_component.h"
#include "framework/scene/scene_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "framework/webrequest/web_request_component.h"
#include "engine/scene/component_registry.h"
#include "game/data/config_component.h"
#include "game/data/wallet.h"
#include "game/data/xml_localization_helper.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/formula/calculator_utility.h"
#include "game/native/sdk_component.h"
#include "game/shell/change_language_debugger_window.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/offline_earnings.h"
#include "game/shell/quality_debugger_window.h"
#include "game/replay/replay_debugger_window.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/data/sound_extension.h"
#include "game/run/entity_extension.h"
#include "game/ui/ugui_form.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using S = Constant::Setting;

// The pointers are only dropped, not deleted, because the services are not owned here. A service
// pointer added to the class needs a line here too, or it keeps the address from the previous
// world until the next Start.
void GameEntry::ResetForNewWorld() {
  s_Base = nullptr;
  s_DataNode = nullptr;
  s_DataTable = nullptr;
  s_Debugger = nullptr;
  s_Download = nullptr;
  s_Entity = nullptr;
  s_Event = nullptr;
  s_Fsm = nullptr;
  s_Localization = nullptr;
  s_Network = nullptr;
  s_ObjectPool = nullptr;
  s_Procedure = nullptr;
  s_Resource = nullptr;
  s_Scene = nullptr;
  s_Setting = nullptr;
  s_Sound = nullptr;
  s_UI = nullptr;
  s_WebRequest = nullptr;
  s_SDK = nullptr;
  s_Config = nullptr;
  UGuiForm::ResetForNewWorld();
  SoundExtension::ResetForNewWorld();
  EntityExtension::ResetForNewWorld();
  GetMoneyDialogFrom::ResetForNewWorld();
  ProcedureReady::ResetForNewWorld();
}

void GameEntry::Start() {
  // The config service is looked up second, so s_Config is still null while the built-in part
  // runs; set-up that needs it belongs after both calls.
  InitBuiltinComponents();
  InitCustomComponents();
}

namespace {
template <typename T>
T* Lookup(const char* name) {
  T* service = framework::ServiceRegistry::Instance().Get<T>();
  // The type alone selects the service; the name is only for this line. Start-up goes on with a
  // null pointer, and since the line has Error level, LoadingScreen can show it while its log sink
  // is registered.
  if (!service) engine::Log::Error("Game framework component '{0}' is missing from the start scene.", name);
  return service;
}
}  // namespace

void GameEntry::InitBuiltinComponents() {
  s_Base = Lookup<framework::BaseComponent>("Base");
  s_DataNode = Lookup<framework::DataNodeComponent>("DataNode");
  s_DataTable = Lookup<framework::DataTableComponent>("DataTable");
  s_Debugger = Lookup<framework::DebuggerComponent>("Debugger");
  s_Download = Lookup<framework::DownloadComponent>("Download");
  s_Entity = Lookup<framework::EntityComponent>("Entity");
  s_Event = Lookup<framework::EventComponent>("Event");
  s_Fsm = Lookup<framework::FsmComponent>("Fsm");
  s_Localization = Lookup<framework::LocalizationComponent>("Localization");
  s_Network = Lookup<framework::NetworkComponent>("Network");
  s_ObjectPool = Lookup<framework::ObjectPoolComponent>("ObjectPool");
  s_Procedure = Lookup<framework::ProcedureComponent>("Procedure");
  s_Resource = Lookup<framework::ResourceComponent>("Resource");
  s_Scene = Lookup<framework::SceneComponent>("Scene");
  s_Setting = Lookup<framework::SettingComponent>("Setting");
  // Needs the settings service, so it stays below that lookup; with no settings it is skipped.
  if (s_Setting) Wallet::KeepInRange(*s_Setting);
  s_Sound = Lookup<framework::SoundComponent>("Sound");
  s_UI = Lookup<framework::UIComponent>("UI");
  s_WebRequest = Lookup<framework::WebRequestComponent>("WebRequest");
  s_SDK = Lookup<SDKComponent>("SDK");
  if (s_Debugger) {
    s_Debugger->RegisterDebuggerWindow("GameDebug", std::make_unique<ChangeLanguageDebuggerWindow>());
    s_Debugger->RegisterDebuggerWindow("Quality", std::make_unique<QualityDebuggerWindow>());
    s_Debugger->RegisterDebuggerWindow("Replay", std::make_unique<ReplayDebuggerWindow>());
  }
  // The dictionary parser the localization service is given.
  if (s_Localization) s_Localization->SetLocalizationHelper(std::make_unique<XmlLocalizationHelper>());
}

void GameEntry::InitCustomComponents() { s_Config = Lookup<ConfigComponent>("Config"); }

// With no settings service there is nowhere to keep the leaving time, so both directions do
// nothing.
void GameEntry::OnApplicationPause(bool pauseStatus) {
  if (!s_Setting) return;
  if (pauseStatus) {
    s_Setting->SetString(S::GameLastOutTime, NowDateTimeText());
    return;
  }
  // Null when there is no UI service or when the form found is not a MenuForm; either way the
  // player does not count as idle.
  MenuForm* menu = s_UI ? dynamic_cast<MenuForm*>(UIExtension::GetUIForm(s_UI, UIFormId::MenuForm)) : nullptr;
  // When this is true, s_UI and s_DataNode are known to be non-null, which is why the lines after
  // the idle check use them without testing again.
  bool idle = s_Procedure && s_Procedure->IsCurrent<ProcedureReady>() && s_DataNode &&
              s_DataNode->GetBool(S::CanShowCarUnlock, false) && menu && menu->GetGameObject()->ActiveInHierarchy() &&
              menu->Enabled();
  if (!idle) {
    // The reward is put off: the flag notes that one is due, and the stored leaving time is not
    // touched here.
    if (s_DataNode) s_DataNode->SetBool(S::NeedOffLine, true);
    return;
  }
  std::string last = s_Setting->GetString(S::GameLastOutTime);
  // An empty text ends quietly here; passed on, it would go through the date parser like any other
  // text.
  if (last.empty()) return;
  auto minutes = OfflineEarnings::MinutesSince(last);
  if (!minutes) return;
  // Thirty minutes at a rate of 2.5 give 75, and 300 minutes count as 120 and give 300. Five
  // minutes or less, or a rate that is not above zero, give no amount and so no dialog.
  auto amount = OfflineEarnings::Amount(
      *minutes, CalculatorUtility::CalculatorOr("offLineCalculator", s_Config->OffLineCalculator(), 0.0f));
  if (!amount) return;
  UIExtension::OpenUIForm(s_UI, UIFormId::GetMoneyDialogFrom, std::any(GetMoneyDialogParams{2, *amount}));
  // Moves the leaving time up to now, so that the minutes just paid are not counted again by a
  // later return.
  s_Setting->SetString(S::GameLastOutTime, NowDateTimeText());
  s_Setting->Save();
  // With the flag cleared, another return is not idle until the flag is set again, so it takes the
  // put-off branch instead of opening a second dialog.
  s_DataNode->SetBool(S::CanShowCarUnlock, false);
}

}  // namespace Quellar
