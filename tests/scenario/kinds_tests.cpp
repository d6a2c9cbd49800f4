// Start-up registers every kind the shipped content names: a folder whose registration is not called at
// start-up shows here as the content names it leaves unknown (and the file that names each).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/datatable/data_row_base.h"
#include "framework/entity/entity_logic_registry.h"
#include "framework/procedure/procedure_registry.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/data/data_table_extension.h"
#include "game/run/entity_extension.h"
#include "tests/scenario/harness.h"

namespace {

namespace fs = std::filesystem;

// Names by kind ("component", "form logic", ...), each with the first file that uses it.
using NamesByKind = std::map<std::string, std::map<std::string, std::string>>;

void Collect(const nlohmann::json& node, const std::string& file, NamesByKind& names) {
  auto add = [&](const char* kind, const nlohmann::json& name) {
    if (name.is_string()) names[kind].emplace(name.get<std::string>(), file);
  };
  if (node.is_array()) {
    for (const auto& child : node) Collect(child, file, names);
    return;
  }
  if (!node.is_object()) return;
  if (auto it = node.find("components"); it != node.end() && it->is_array())
    for (const auto& component : *it)
      if (component.is_object() && component.contains("type")) add("component", component["type"]);
  if (auto it = node.find("groupHelper"); it != node.end()) add("component", *it);
  if (auto it = node.find("logic"); it != node.end()) add("form logic", *it);
  if (auto it = node.find("entranceProcedureTypeName"); it != node.end()) add("procedure", *it);
  if (auto it = node.find("availableProcedureTypeNames"); it != node.end() && it->is_array())
    for (const auto& name : *it) add("procedure", name);
  for (const auto& [key, value] : node.items())
    if (value.is_structured()) Collect(value, file, names);
}

NamesByKind ShippedContentNames() {
  NamesByKind names;
  const fs::path assets = fs::path(QUELLAR_CONTENT_DIR) / "Assets";
  for (const auto& entry : fs::recursive_directory_iterator(assets)) {
    const std::string ext = entry.path().extension().string();
    const std::string file = fs::relative(entry.path(), QUELLAR_CONTENT_DIR).string();
    if (ext == ".scene" || ext == ".object")
      Collect(engine::ObjectLoader::ReadJsonFile(entry.path().string()), file, names);
    // A table's row class is named by its file name.
    if (ext == ".txt" && entry.path().parent_path().filename() == "DataTables")
      names["data row"].emplace(std::string(Quellar::DataTableExtension::DataRowClassPrefixName) +
                                    entry.path().stem().string(),
                                file);
  }
  // The entity logics the run shows by name.
  for (const char* logic : {Quellar::EntityExtension::CarLogicName, "Quellar.Ground", "Quellar.Prop"})
    names["entity logic"].emplace(logic, "game/run/entity_extension.cpp");
  return names;
}

bool Registered(const std::string& kind, const std::string& name) {
  if (kind == "component") return engine::ComponentRegistry::Instance().Has(name);
  if (kind == "form logic") return framework::UIFormLogicRegistry::Instance().Has(name);
  if (kind == "procedure") return framework::ProcedureRegistry::Instance().Has(name);
  if (kind == "data row") return framework::DataRowRegistry::Instance().Has(name);
  if (kind == "entity logic") return framework::EntityLogicRegistry::Instance().Has(name);
  ADD_FAILURE() << "unknown kind " << kind;
  return false;
}

}  // namespace

TEST(Kinds, StartUpRegistersEveryNameTheShippedContentUses) {
  Quellar::testing::Scenario game;
  ASSERT_TRUE(game.Boot());
  const NamesByKind names = ShippedContentNames();
  // Every kind of name is found in the content (the walk above still reads it).
  for (const char* kind : {"component", "form logic", "procedure", "data row", "entity logic"})
    EXPECT_GT(names.count(kind) ? names.at(kind).size() : 0u, 0u) << kind;
  for (const auto& [kind, byName] : names)
    for (const auto& [name, file] : byName)
      EXPECT_TRUE(Registered(kind, name)) << kind << " '" << name << "' (named in " << file << ") is not registered";
}
