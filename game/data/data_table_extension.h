#pragma once
// Loading the game's tables: the row class of a table is "Quellar.DR" + the table name.
#include <any>
#include <string>
#include <vector>

#include "framework/datatable/data_table_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {

class DataTableExtension {
 public:
  static constexpr const char* DataRowClassPrefixName = "Quellar.DR";
  static const std::vector<std::string>& ColumnSplit();

  /// "Car" loads class DRCar; "Car_Hard" loads DRCar under the whole name with "Hard" as its name in
  /// the type; more than one "_" is an invalid name.
  static void LoadDataTable(framework::DataTableComponent* dataTableComponent, const std::string& dataTableName,
                            std::any userData);
  /// Splits one line at tabs, keeping empty fields.
  static std::vector<std::string> SplitDataRow(const std::string& dataRowText);

  /// The row with this id of Row's loaded table; nullptr when the game has no such table or row.
  template <typename Row>
  static const Row* FindRow(int id) {
    auto* tables = GameEntry::DataTable();
    const auto* table = tables ? tables->GetDataTable<Row>() : nullptr;
    return table ? table->GetDataRow(id) : nullptr;
  }
};

}  // namespace Quellar
