#pragma once
// Procedure types by the names content uses ("Quellar.ProcedureLaunch"), so a scene can list the
// machine's procedures and its entrance.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/procedure/procedure_base.h"

namespace framework {

class ProcedureRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ProcedureBase>()>;
  static ProcedureRegistry& Instance();

  void Register(const std::string& typeName, Factory factory);
  /// nullptr when the name is unknown.
  std::unique_ptr<ProcedureBase> Create(const std::string& typeName) const;
  bool Has(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Factory> m_Factories;
};

namespace detail {
struct ProcedureRegistration {
  ProcedureRegistration(const char* name, ProcedureRegistry::Factory f) {
    ProcedureRegistry::Instance().Register(name, std::move(f));
  }
};
}  // namespace detail

}  // namespace framework

/// Makes a procedure type creatable from content under `Name` (put in the procedure's .cpp file).
#define QUELLAR_REGISTER_PROCEDURE(Type, Name)                                                   \
  static const ::framework::detail::ProcedureRegistration s_ProcedureRegistration_##Type##_{     \
      Name, [] { return std::unique_ptr<::framework::ProcedureBase>(std::make_unique<Type>()); }}
