#pragma once
// One loaded table: rows of one row type, in file order, looked up by id.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/datatable/data_row_base.h"

namespace framework {

template <typename T>
class IDataTable;

class DataTableBase {
 public:
  DataTableBase(std::string dataRowTypeName, std::string name, std::string nameInType,
                std::unique_ptr<DataRowBase> prototype);
  DataTableBase(const DataTableBase&) = delete;
  DataTableBase& operator=(const DataTableBase&) = delete;

  /// Name the table was loaded under ("Car", "Car_Hard").
  const std::string& Name() const { return m_Name; }
  /// Name within its row type ("" or "Hard"); with the row type it identifies the table.
  const std::string& NameInType() const { return m_NameInType; }
  const std::string& DataRowTypeName() const { return m_RowTypeName; }
  /// Exact class of the rows.
  std::type_index DataRowType() const {
    const DataRowBase& proto = *m_Prototype;
    return std::type_index(typeid(proto));
  }
  /// Whether the rows are T (or derive from T).
  template <typename T>
  bool RowsAre() const {
    return dynamic_cast<const T*>(m_Prototype.get()) != nullptr;
  }

  int Count() const { return static_cast<int>(m_Rows.size()); }
  bool HasDataRow(int id) const { return m_Index.count(id) > 0; }
  /// The row with this id, or null.
  const DataRowBase* GetDataRowBase(int id) const;
  /// All rows in file order.
  const std::vector<const DataRowBase*>& AllDataRows() const { return m_View; }
  const DataRowBase* MinIdDataRow() const;
  const DataRowBase* MaxIdDataRow() const;

  /// Adds a row; false (and the row is dropped) when its id is taken.
  bool AddDataRow(std::unique_ptr<DataRowBase> row);
  void RemoveAllDataRows();

  /// Parses the text of a table file into rows of this table's type. Lines end at CR, LF or CR LF; empty
  /// lines and lines starting with '#' are skipped. A row that does not parse, or a repeated id, rejects
  /// the whole text: the table keeps its previous rows, `error` names `sourceName` and the line.
  bool ParseData(const std::string& text, const std::string& sourceName, void* userData, std::string* error);

  /// Typed view of the rows (T must be the rows' class or a base of it).
  template <typename T>
  const IDataTable<T>* As() const;

 private:
  friend class DataTableComponent;
  std::unique_ptr<DataRowBase> NewRow() const;

  std::string m_RowTypeName;
  std::string m_Name;
  std::string m_NameInType;
  std::unique_ptr<DataRowBase> m_Prototype;
  std::vector<std::unique_ptr<DataRowBase>> m_Rows;
  std::vector<const DataRowBase*> m_View;
  std::unordered_map<int, size_t> m_Index;
  mutable std::map<std::type_index, std::shared_ptr<void>> m_Views;
};

/// Read-only typed access to a table's rows.
template <typename T>
class IDataTable {
 public:
  explicit IDataTable(const DataTableBase* table) : m_Table(table) {}

  const std::string& Name() const { return m_Table->Name(); }
  int Count() const { return m_Table->Count(); }
  bool HasDataRow(int id) const { return m_Table->HasDataRow(id); }
  /// The row with this id, or null.
  const T* GetDataRow(int id) const { return Cast(m_Table->GetDataRowBase(id)); }
  /// The first row (file order) matching the predicate, or null.
  const T* GetDataRow(const std::function<bool(const T&)>& predicate) const {
    for (auto* r : m_Table->AllDataRows())
      if (predicate(*Cast(r))) return Cast(r);
    return nullptr;
  }
  std::vector<const T*> GetAllDataRows() const {
    std::vector<const T*> out;
    out.reserve(m_Table->AllDataRows().size());
    for (auto* r : m_Table->AllDataRows()) out.push_back(Cast(r));
    return out;
  }
  std::vector<const T*> GetDataRows(const std::function<bool(const T&)>& predicate) const {
    std::vector<const T*> out;
    for (auto* r : m_Table->AllDataRows())
      if (predicate(*Cast(r))) out.push_back(Cast(r));
    return out;
  }
  const T* MinIdDataRow() const { return Cast(m_Table->MinIdDataRow()); }
  const T* MaxIdDataRow() const { return Cast(m_Table->MaxIdDataRow()); }
  const DataTableBase& Base() const { return *m_Table; }

 private:
  // The table checked the row class when it made this view.
  static const T* Cast(const DataRowBase* r) { return static_cast<const T*>(r); }
  const DataTableBase* m_Table;
};

template <typename T>
const IDataTable<T>* DataTableBase::As() const {
  if (!RowsAre<T>()) return nullptr;
  auto& slot = m_Views[std::type_index(typeid(T))];
  if (!slot) slot = std::make_shared<IDataTable<T>>(this);
  return static_cast<const IDataTable<T>*>(slot.get());
}

}  // namespace framework
