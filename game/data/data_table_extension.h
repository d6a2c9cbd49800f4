#pragma once
// Loading the game's tables: the row class of a table is "Quellar.DR" + the table name.
#include <any>
#include <string>
#include <vector>

namespace framework {
class DataTableComponent;
}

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
};

}  // namespace Quellar
