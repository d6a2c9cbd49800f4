/*
 * Owns the tables and fills them from assets fetched through the resource component. LoadDataTable
 * packs a request into a Pending. If the request can be sent, both asset callbacks lead to Finish;
 * if not, it waits in m_Unresolved until Update fails it. Finish parses the text into an existing
 * empty table or a new one, then raises a success event, or a failure event through Fail. A table
 * is identified by its row type name together with its name in type, while m_Loading tracks asset
 * names.
 */
#include "framework/datatable/data_table_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;

DataTableComponent::DataTableComponent() = default;
DataTableComponent::~DataTableComponent() = default;

bool DataTableComponent::HasDataRowType(const std::string& dataRowTypeName) {
  return DataRowRegistry::Instance().Has(dataRowTypeName);
}

double DataTableComponent::ClockNow() const {
  engine::World* w = GetWorld();
  return w ? w->GetClock().Now() : 0.0;
}

DataTableBase* DataTableComponent::CreateDataTable(const std::string& dataRowTypeName, const std::string& nameInType) {
  // Creating the prototype first also proves that the type is registered; the table then keeps it
  // as the model for its rows' class.
  auto prototype = DataRowRegistry::Instance().Create(dataRowTypeName);
  if (!prototype) {
    Log::Error("Can not get data row type '{0}'.", dataRowTypeName);
    return nullptr;
  }
  if (HasDataTable(dataRowTypeName, nameInType)) {
    Log::Error("Data table '{0}' already exists.", nameInType.empty() ? dataRowTypeName : dataRowTypeName + "." + nameInType);
    return nullptr;
  }
  // "Quellar.DRCar" with "Hard" gives "Quellar.DRCar.Hard". If the table is filled by a load
  // later, Finish replaces this with the name given to that load.
  std::string name = nameInType.empty() ? dataRowTypeName : dataRowTypeName + "." + nameInType;
  m_Tables.push_back(std::make_unique<DataTableBase>(dataRowTypeName, name, nameInType, std::move(prototype)));
  return m_Tables.back().get();
}

DataTableBase* DataTableComponent::GetDataTable(const std::string& dataRowTypeName, const std::string& nameInType) const {
  for (auto& t : m_Tables)
    if (t->DataRowTypeName() == dataRowTypeName && t->NameInType() == nameInType) return t.get();
  return nullptr;
}

bool DataTableComponent::HasDataTable(const std::string& dataRowTypeName, const std::string& nameInType) const {
  return GetDataTable(dataRowTypeName, nameInType) != nullptr;
}

std::vector<DataTableBase*> DataTableComponent::GetAllDataTables() const {
  std::vector<DataTableBase*> out;
  for (auto& t : m_Tables) out.push_back(t.get());
  return out;
}

bool DataTableComponent::DestroyDataTable(const std::string& dataRowTypeName, const std::string& nameInType) {
  auto it = std::find_if(m_Tables.begin(), m_Tables.end(), [&](auto& t) {
    return t->DataRowTypeName() == dataRowTypeName && t->NameInType() == nameInType;
  });
  if (it == m_Tables.end()) return false;
  // Destroys the table with its rows and typed views, so pointers to any of them must not be used
  // afterwards.
  m_Tables.erase(it);
  return true;
}

bool DataTableComponent::IsLoadingDataTable(const std::string& dataTableAssetName) const {
  return std::find(m_Loading.begin(), m_Loading.end(), dataTableAssetName) != m_Loading.end();
}

void DataTableComponent::LoadDataTable(const std::string& dataRowTypeName, const std::string& dataTableName,
                                       const std::string& dataTableNameInType, const std::string& dataTableAssetName,
                                       int priority, std::any userData) {
  Pending p;
  p.rowType = dataRowTypeName;
  p.name = dataTableName;
  p.nameInType = dataTableNameInType;
  p.assetName = dataTableAssetName;
  p.userData = std::move(userData);
  // Update compares this with the current frame to hold a failure back; without a world it is 0.
  p.frame = GetWorld() ? GetWorld()->GetTime().frameCount : 0;
  p.startTime = ClockNow();

  auto* resource = ServiceRegistry::Instance().Get<ResourceComponent>();
  if (!HasDataRowType(dataRowTypeName) || dataTableAssetName.empty() || !resource) {
    // Reported like every other outcome: on a later frame, as an event.
    m_Unresolved.push_back(std::move(p));
    return;
  }
  // Recorded before LoadAsset is called, so that Finish finds the entry however soon a callback
  // runs. Two loads of one asset add two entries.
  m_Loading.push_back(dataTableAssetName);
  // Both callbacks need the request but only one copy is made; it lives until the last holder lets
  // go.
  auto shared = std::make_shared<Pending>(std::move(p));
  LoadAssetCallbacks callbacks;
  // The component may be gone by the time the asset arrives, so the callbacks test this handle
  // before they touch `this`. In that case no event is raised.
  auto alive = engine::Weak(this);
  callbacks.success = [this, alive, shared](const std::string&, const AssetPtr& asset, float duration,
                                            const std::any&) {
    if (alive) Finish(*shared, &asset->Text(), {}, duration);
  };
  callbacks.failure = [this, alive, shared](const std::string&, LoadResourceStatus, const std::string& error,
                                            const std::any&) {
    if (alive) Finish(*shared, nullptr, error, 0.0f);
  };
  resource->LoadAsset(shared->assetName, priority, std::move(callbacks));
}

void DataTableComponent::Fail(const Pending& p, const std::string& error) {
  Log::Warning("Load data table '{0}' failure: {1}", p.name, error);
  RaiseEvent(this, std::make_shared<LoadDataTableFailureEventArgs>(p.rowType, p.name, p.assetName, error, p.userData));
}

void DataTableComponent::Finish(const Pending& p, const std::string* text, const std::string& loadError,
                                float duration) {
  // Erases one entry, not all with this name, so the asset still counts as loading while another
  // request for it is open. Doing it first covers every exit below.
  if (auto it = std::find(m_Loading.begin(), m_Loading.end(), p.assetName); it != m_Loading.end()) m_Loading.erase(it);
  if (!text) {
    Fail(p, loadError);
    return;
  }
  DataTableBase* existing = GetDataTable(p.rowType, p.nameInType);
  // Tested when the text arrives, not when it was requested: of two overlapping loads for one
  // table, the first to add rows wins and the other fails here. A table without rows is filled
  // instead.
  if (existing && existing->Count() > 0) {
    Fail(p, "Data table '" + p.name + "' is already loaded; asset '" + p.assetName + "' was not read into it.");
    return;
  }
  std::unique_ptr<DataTableBase> created;
  DataTableBase* target = existing;
  if (!target) {
    auto prototype = DataRowRegistry::Instance().Create(p.rowType);
    if (!prototype) {
      Fail(p, "Can not get data row type '" + p.rowType + "'.");
      return;
    }
    created = std::make_unique<DataTableBase>(p.rowType, p.name, p.nameInType, std::move(prototype));
    target = created.get();
  }
  // ParseData is all or nothing, so a table created empty beforehand stays empty on failure.
  std::string error;
  // The parser gets a pointer to a copy, so a row that assigns to it does not replace the user
  // data carried by the event.
  std::any userData = p.userData;
  if (!target->ParseData(*text, p.assetName, &userData, &error)) {
    Fail(p, error);
    return;
  }
  // A new table joins the list only after its text has parsed, and before the event, so a handler
  // can already look it up. A failed load drops it with `created`.
  if (created) m_Tables.push_back(std::move(created));
  else target->m_Name = p.name;
  RaiseEvent(this, std::make_shared<LoadDataTableSuccessEventArgs>(p.rowType, p.name, p.assetName, duration, p.userData));
}

void DataTableComponent::Update() {
  if (m_Unresolved.empty()) return;
  const int64_t frame = GetWorld()->GetTime().frameCount;
  // Due requests are moved out before any is failed. If an event handler called LoadDataTable
  // during the walk, a new entry in m_Unresolved could invalidate the iterator.
  std::vector<Pending> due;
  for (auto it = m_Unresolved.begin(); it != m_Unresolved.end();) {
    // A request made in frame 10 stays while the frame is 10 and is due from 11 on, so its failure
    // does not arrive in the frame of the call.
    if (it->frame < frame) {
      due.push_back(std::move(*it));
      it = m_Unresolved.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& p : due) {
    // Pending does not store the reason, so it is worked out again in the order LoadDataTable
    // tested.
    if (!HasDataRowType(p.rowType)) Fail(p, "Can not get data row type '" + p.rowType + "'.");
    else if (p.assetName.empty()) Fail(p, "Data table asset name is invalid.");
    else Fail(p, "There is no resource component to load '" + p.assetName + "' with.");
  }
}

}  // namespace framework
