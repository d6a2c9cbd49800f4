#pragma once
// The data-table store. Tables are identified by their row type name and a name within that type
// (usually empty). LoadDataTable reads the table file through the resource component on a later frame,
// parses it (see DataTableBase::ParseData) and raises LoadDataTableSuccessEventArgs or
// LoadDataTableFailureEventArgs on the event pool; a rejected table is not created.
//
//   dataTable->LoadDataTable("Quellar.DRCar", "Car", "Assets/GameMain/DataTables/Car.txt", 100, userData);
//   const auto* cars = dataTable->GetDataTable<DRCar>();   // null until loaded
//   const DRCar* row = cars->GetDataRow(10001);            // null when missing
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/service_registry.h"
#include "framework/datatable/data_table.h"
#include "framework/event/game_event_args.h"

namespace framework {

class LoadDataTableSuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadDataTableSuccessEventArgs>();
  int Id() const override { return EventId; }

  LoadDataTableSuccessEventArgs(std::string rowType, std::string name, std::string assetName, float duration,
                                std::any userData)
      : m_DataRowType(std::move(rowType)),
        m_DataTableName(std::move(name)),
        m_DataTableAssetName(std::move(assetName)),
        m_Duration(duration),
        m_UserData(std::move(userData)) {}
  const std::string& DataRowType() const { return m_DataRowType; }
  const std::string& DataTableName() const { return m_DataTableName; }
  const std::string& DataTableAssetName() const { return m_DataTableAssetName; }
  /// Seconds from the request to the table being ready.
  float Duration() const { return m_Duration; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_DataRowType;
  std::string m_DataTableName;
  std::string m_DataTableAssetName;
  float m_Duration;
  std::any m_UserData;
};

class LoadDataTableFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadDataTableFailureEventArgs>();
  int Id() const override { return EventId; }

  LoadDataTableFailureEventArgs(std::string rowType, std::string name, std::string assetName, std::string error,
                                std::any userData)
      : m_DataRowType(std::move(rowType)),
        m_DataTableName(std::move(name)),
        m_DataTableAssetName(std::move(assetName)),
        m_ErrorMessage(std::move(error)),
        m_UserData(std::move(userData)) {}
  const std::string& DataRowType() const { return m_DataRowType; }
  const std::string& DataTableName() const { return m_DataTableName; }
  const std::string& DataTableAssetName() const { return m_DataTableAssetName; }
  /// Names the file, and the line when a row was at fault.
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_DataRowType;
  std::string m_DataTableName;
  std::string m_DataTableAssetName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

class DataTableComponent : public ServiceComponent {
 public:
  DataTableComponent();
  ~DataTableComponent() override;

  /// Whether a row class is registered under this name (DataRowRegistry).
  static bool HasDataRowType(const std::string& dataRowTypeName);

  /// An empty table of the row type; null (logged) when the type is unknown or the table exists.
  DataTableBase* CreateDataTable(const std::string& dataRowTypeName, const std::string& nameInType = {});
  bool HasDataTable(const std::string& dataRowTypeName, const std::string& nameInType = {}) const;
  template <typename T>
  bool HasDataTable(const std::string& nameInType = {}) const {
    return GetDataTable<T>(nameInType) != nullptr;
  }
  DataTableBase* GetDataTable(const std::string& dataRowTypeName, const std::string& nameInType = {}) const;
  /// The table whose rows are exactly of class T, or null.
  template <typename T>
  const IDataTable<T>* GetDataTable(const std::string& nameInType = {}) const {
    for (auto& t : m_Tables)
      if (t->NameInType() == nameInType && t->DataRowType() == std::type_index(typeid(T))) return t->As<T>();
    return nullptr;
  }
  std::vector<DataTableBase*> GetAllDataTables() const;
  int Count() const { return static_cast<int>(m_Tables.size()); }
  bool DestroyDataTable(const std::string& dataRowTypeName, const std::string& nameInType = {});

  /// Loads a table file into the table (dataRowTypeName, dataTableNameInType). dataTableName is the name
  /// events and the table report ("Car_Hard"). A table created empty beforehand is filled; a table that
  /// already holds rows is not replaced (failure).
  void LoadDataTable(const std::string& dataRowTypeName, const std::string& dataTableName,
                     const std::string& dataTableNameInType, const std::string& dataTableAssetName, int priority,
                     std::any userData = {});
  void LoadDataTable(const std::string& dataRowTypeName, const std::string& dataTableName,
                     const std::string& dataTableAssetName, int priority, std::any userData = {}) {
    LoadDataTable(dataRowTypeName, dataTableName, std::string(), dataTableAssetName, priority, std::move(userData));
  }
  bool IsLoadingDataTable(const std::string& dataTableAssetName) const;

  void Update() override;

 private:
  struct Pending {
    std::string rowType, name, nameInType, assetName;
    std::any userData;
    int64_t frame = 0;
    double startTime = 0.0;
  };
  void Finish(const Pending& p, const std::string* text, const std::string& loadError, float duration);
  void Fail(const Pending& p, const std::string& error);
  double ClockNow() const;

  std::vector<std::unique_ptr<DataTableBase>> m_Tables;
  std::vector<std::string> m_Loading;          // asset names in flight
  std::vector<Pending> m_Unresolved;          // failures found at request time, reported on a later frame
};

}  // namespace framework
