/*
 * Holds the start-up until everything it asked for has reported success. Each request enters a
 * name as false in m_LoadedFlag, and the matching success handler turns it true; OnUpdate polls
 * the map and moves on to ProcedureChangeScene once no entry is false. Tables, dictionary and font
 * are requested in OnEnter, while the car has to wait for the Car table and is requested from that
 * table's success handler. Failures are only logged, so their flag stays false and the procedure
 * stays current.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/shell/procedures/procedure_preload.h"

#include "engine/core/log.h"
#include "framework/datatable/data_table_component.h"
#include "framework/entity/entity_component.h"
#include "framework/localization/localization_component.h"
#include "framework/resource/resource_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/asset_utility.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/run/entity.h"
#include "game/run/entity_extension.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_change_scene.h"
#include "game/ui/ugui_form.h"

namespace Quellar {

using engine::Log;

namespace {
const char* const kDataTableNames[] = {"Entity", "Music", "Scene", "Sound", "UIForm",
                                       "UISound", "Level", "Car", "Challenge"};
}

// Requests carry this procedure's address as user data, which tells its own load events from those
// of other callers. any_cast needs the exact stored type, so the requests cast to const
// ProcedurePreload* before wrapping; a plain this from a non-const method would not match here.
bool ProcedurePreload::IsMine(const std::any& userData) const {
  const ProcedurePreload* const* p = std::any_cast<const ProcedurePreload*>(&userData);
  return p && *p == this;
}

void ProcedurePreload::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  auto* ev = GameEntry::Event();
  // Subscribing comes before the first request, so that no result can arrive unheard.
  ev->Subscribe(framework::LoadDataTableSuccessEventArgs::EventId, this, &ProcedurePreload::OnLoadDataTableSuccess);
  ev->Subscribe(framework::LoadDataTableFailureEventArgs::EventId, this, &ProcedurePreload::OnLoadDataTableFailure);
  ev->Subscribe(framework::LoadDictionarySuccessEventArgs::EventId, this, &ProcedurePreload::OnLoadDictionarySuccess);
  ev->Subscribe(framework::LoadDictionaryFailureEventArgs::EventId, this, &ProcedurePreload::OnLoadDictionaryFailure);
  ev->Subscribe(framework::ShowEntitySuccessEventArgs::EventId, this, &ProcedurePreload::OnShowEntitySuccess);
  ev->Subscribe(framework::ShowEntityFailureEventArgs::EventId, this, &ProcedurePreload::OnShowEntityFailure);

  // Flags of an earlier pass would otherwise count as loaded or pending in this one.
  m_LoadedFlag.clear();
  for (const char* name : kDataTableNames) LoadDataTable(name);
  LoadDictionary("Default");
  LoadFont("MainFont");
  // This is a separate entry from "DataTable.Car". It is entered now, although the car is
  // requested later, so that OnUpdate cannot move on in the gap between the table's success and
  // the car being shown.
  m_LoadedFlag["Car"] = false;
  GameEntry::Setting()->Save();
}

void ProcedurePreload::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  // One false entry is enough to stay. An empty map would pass at once, but OnEnter has filled it
  // before the first update.
  for (const auto& [name, loaded] : m_LoadedFlag)
    if (!loaded) return;
  ChangeState<ProcedureChangeScene>(procedureOwner);
}

void ProcedurePreload::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  auto* ev = GameEntry::Event();
  // OnEnter subscribes on each entry, so leaving has to undo it. It also matters for the car:
  // OnShowEntitySuccess hides whichever car is shown, and would hide the ready screen's car if it
  // were still listening.
  ev->UnsubscribeAll(this);
  framework::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

std::vector<std::string> ProcedurePreload::PendingFlags() const {
  std::vector<std::string> out;
  for (const auto& [name, loaded] : m_LoadedFlag)
    if (!loaded) out.push_back(name);
  return out;
}

void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
  // The flag is entered before the request, so a result that comes back at once is not overwritten
  // with false. The success handler must build the same key, for example "DataTable.Music".
  m_LoadedFlag[engine::Log::Fmt("DataTable.{0}", dataTableName)] = false;
  DataTableExtension::LoadDataTable(GameEntry::DataTable(), dataTableName, std::any(static_cast<const ProcedurePreload*>(this)));
}

void ProcedurePreload::LoadDictionary(const std::string& dictionaryName) {
  m_LoadedFlag[engine::Log::Fmt("Dictionary.{0}", dictionaryName)] = false;
  GameEntry::Localization()->LoadDictionary(dictionaryName, AssetUtility::GetDictionaryAsset(dictionaryName),
                                            Constant::AssetPriority::DictionaryAsset,
                                            std::any(static_cast<const ProcedurePreload*>(this)));
}

// Unlike tables and dictionaries, the font reports through callbacks passed with the request, so
// no event handler or IsMine test is involved.
void ProcedurePreload::LoadFont(const std::string& fontName) {
  std::string flag = engine::Log::Fmt("Font.{0}", fontName);
  m_LoadedFlag[flag] = false;
  std::string assetName = AssetUtility::GetFontAsset(fontName);
  framework::LoadAssetCallbacks callbacks;
  // The key and the name are captured by value because the callback can run after this method has
  // returned.
  callbacks.success = [this, flag, fontName](const std::string&, const framework::AssetPtr& asset, float,
                                             const std::any&) {
    m_LoadedFlag[flag] = true;
    UGuiForm::SetMainFont(asset);
    Log::Info("Load font '{0}' OK.", fontName);
  };
  callbacks.failure = [fontName](const std::string& name, framework::LoadResourceStatus, const std::string& error,
                                 const std::any&) {
    Log::Error("Can not load font '{0}' from '{1}' with error message '{2}'.", fontName, name, error);
  };
  GameEntry::Resource()->LoadAsset(assetName, Constant::AssetPriority::FontAsset, std::move(callbacks),
                                   std::any(static_cast<const ProcedurePreload*>(this)));
}

void ProcedurePreload::OnLoadDataTableSuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadDataTableSuccessEventArgs&>(e);
  if (!IsMine(ne.UserData())) return;
  m_LoadedFlag[engine::Log::Fmt("DataTable.{0}", ne.DataTableName())] = true;
  Log::Info("Load data table '{0}' OK.", ne.DataTableName());
  // Only now can the chosen car's row be looked up, which is why this request is not made in
  // OnEnter.
  if (ne.DataTableName() == "Car") {
    // Loads the car's asset once; the ready screen shows it for real.
    int typeId = GameEntry::Setting()->GetInt(Constant::Setting::UserCarId, Constant::Setting::UserCarIdDefault);
    if (!DataTableExtension::FindRow<DRCar>(typeId)) {
      // Otherwise the car never shows and the start-up waits for it for ever; the ready screen
      // places the first car for the same reason.
      Log::Error("The chosen car '{0}' has no row in the Car table; the first car is loaded instead.", typeId);
      typeId = Constant::Setting::UserCarIdDefault;
    }
    // No row copy is passed here, where the ready screen passes one with its own skill levels:
    // this car is hidden again as soon as it is shown.
    auto data = std::make_shared<CarData>(EntityExtension::GenerateSerialId(GameEntry::Entity()), typeId, nullptr);
    data->SetPosition(GameEntry::Config()->DefCarPosition());
    EntityExtension::ShowCar(GameEntry::Entity(), data);
  }
}

void ProcedurePreload::OnLoadDataTableFailure(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadDataTableFailureEventArgs&>(e);
  // The flag is left false, so PendingFlags keeps naming the table that is missing.
  if (!IsMine(ne.UserData())) return;
  Log::Error("Can not load data table '{0}' from '{1}' with error message '{2}'.", ne.DataTableName(),
             ne.DataTableAssetName(), ne.ErrorMessage());
}

void ProcedurePreload::OnLoadDictionarySuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadDictionarySuccessEventArgs&>(e);
  if (!IsMine(ne.UserData())) return;
  m_LoadedFlag[engine::Log::Fmt("Dictionary.{0}", ne.DictionaryName())] = true;
  Log::Info("Load dictionary '{0}' OK.", ne.DictionaryName());
}

void ProcedurePreload::OnLoadDictionaryFailure(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadDictionaryFailureEventArgs&>(e);
  if (!IsMine(ne.UserData())) return;
  Log::Error("Can not load dictionary '{0}' from '{1}' with error message '{2}'.", ne.DictionaryName(),
             ne.DictionaryAssetName(), ne.ErrorMessage());
}

void ProcedurePreload::OnShowEntitySuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::ShowEntitySuccessEventArgs&>(e);
  // AsCar gives null for other entities, which are left alone.
  if (auto* car = AsCar(ne)) {
    m_LoadedFlag["Car"] = true;
    // Hiding it leaves the place free for the car that the ready screen puts at the same
    // DefCarPosition.
    EntityExtension::HideEntity(GameEntry::Entity(), car);
  }
}

// There is no IsMine test here, so the failure of another caller's entity is logged as well.
void ProcedurePreload::OnShowEntityFailure(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::ShowEntityFailureEventArgs&>(e);
  Log::Error("Show entity failure with error message '{0}'.", ne.ErrorMessage());
}

}  // namespace Quellar
