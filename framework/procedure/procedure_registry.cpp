#include "framework/procedure/procedure_registry.h"

#include "engine/core/log.h"

namespace framework {

ProcedureRegistry& ProcedureRegistry::Instance() {
  static ProcedureRegistry registry;
  return registry;
}

void ProcedureRegistry::Register(const std::string& typeName, Factory factory) {
  if (m_Factories.count(typeName)) engine::Log::Warning("Procedure type '{0}' is registered twice.", typeName);
  m_Factories[typeName] = std::move(factory);
}

std::unique_ptr<ProcedureBase> ProcedureRegistry::Create(const std::string& typeName) const {
  auto it = m_Factories.find(typeName);
  return it == m_Factories.end() ? nullptr : it->second();
}

std::vector<std::string> ProcedureRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, factory] : m_Factories) out.push_back(name);
  return out;
}

}  // namespace framework
