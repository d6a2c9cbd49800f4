/*
 * Turns a table name into a row class, an asset path and a load request for the data table
 * component, and cuts one line of table text into its fields. LoadDataTable refuses a bad name or
 * an unknown row class before it requests anything, so the caller learns of a refusal only from
 * the log. SplitDataRow takes its separator from ColumnSplit.
 */
#include "game/data/data_table_extension.h"

#include "engine/core/log.h"
#include "framework/datatable/data_table_component.h"
#include "game/data/asset_utility.h"
#include "game/shell/constant.h"

namespace Quellar {

const std::vector<std::string>& DataTableExtension::ColumnSplit() {
  static const std::vector<std::string> split = {"\t"};
  return split;
}

void DataTableExtension::LoadDataTable(framework::DataTableComponent* dataTableComponent,
                                       const std::string& dataTableName, std::any userData) {
  if (dataTableName.empty()) {
    engine::Log::Warning("Data table name is invalid.");
    return;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t us = dataTableName.find('_', start);
    // "Car" gives one part and "Car_Hard" two. "Car_" also gives two, the second one empty, so it
    // passes the count check below and loads like a table with no name in the type.
    parts.push_back(dataTableName.substr(start, us == std::string::npos ? std::string::npos : us - start));
    if (us == std::string::npos) break;
    start = us + 1;
  }
  if (parts.size() > 2) {
    engine::Log::Warning("Data table name is invalid.");
    return;
  }
  std::string rowClassName = std::string(DataRowClassPrefixName) + parts[0];
  if (!framework::DataTableComponent::HasDataRowType(rowClassName)) {
    engine::Log::Warning("Can not get data row type with class name '{0}'.", rowClassName);
    return;
  }
  std::string nameInType = parts.size() > 1 ? parts[1] : std::string();
  dataTableComponent->LoadDataTable(rowClassName, dataTableName, nameInType,
                                    AssetUtility::GetDataTableAsset(dataTableName),
                                    Constant::AssetPriority::DataTableAsset, std::move(userData));
}

std::vector<std::string> DataTableExtension::SplitDataRow(const std::string& dataRowText) {
  std::vector<std::string> fields;
  const std::string& sep = ColumnSplit().front();
  size_t start = 0;
  while (true) {
    size_t at = dataRowText.find(sep, start);
    if (at == std::string::npos) {
      fields.push_back(dataRowText.substr(start));
      break;
    }
    fields.push_back(dataRowText.substr(start, at - start));
    // Skips the whole separator, so two tabs in a row give an empty field between them. An empty
    // line still gives one empty field, so the result has at least one entry.
    start = at + sep.size();
  }
  return fields;
}

}  // namespace Quellar
