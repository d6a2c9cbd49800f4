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

/// Makes a procedure type creatable from content under `Name`.
/// Only in an executable's own files (tests, benchmarks); library code registers in its folder's *_kinds.cpp.
#ifdef QUELLAR_LIBRARY_CODE
#define QUELLAR_REGISTER_PROCEDURE(Type, Name) static_assert(false, "register library kinds in the folder's *_kinds.cpp")
#else
#define QUELLAR_REGISTER_PROCEDURE(Type, Name)                                                   \
  static const ::framework::detail::ProcedureRegistration s_ProcedureRegistration_##Type##_{     \
      Name, [] { return std::unique_ptr<::framework::ProcedureBase>(std::make_unique<Type>()); }}
#endif
