#pragma once
// Procedure types by the names content uses ("Quellar.ProcedureLaunch"), so a scene can list the
// machine's procedures and its entrance.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_registry.h"
#include "framework/procedure/procedure_base.h"

namespace framework {

class ProcedureRegistry : public engine::NamedRegistry<ProcedureBase> {
 public:
  ProcedureRegistry() : NamedRegistry("Procedure type") {}
  static ProcedureRegistry& Instance();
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
