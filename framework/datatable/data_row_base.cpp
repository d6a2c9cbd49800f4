#include "framework/datatable/data_row_base.h"

#include "engine/core/log.h"

namespace framework {

DataRowRegistry& DataRowRegistry::Instance() {
  static DataRowRegistry registry;
  return registry;
}

void DataRowRegistry::Register(const std::string& typeName, Factory factory) {
  if (typeName.empty() || !factory) {
    engine::Log::Error("Data row type name or factory is invalid.");
    return;
  }
  m_Factories[typeName] = std::move(factory);
}

std::unique_ptr<DataRowBase> DataRowRegistry::Create(const std::string& typeName) const {
  auto it = m_Factories.find(typeName);
  if (it == m_Factories.end()) return nullptr;
  return it->second();
}

std::vector<std::string> DataRowRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& [name, f] : m_Factories) out.push_back(name);
  return out;
}

}  // namespace framework
