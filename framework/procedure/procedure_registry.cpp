/*
 * Creates the one procedure registry on first use, so static registrations can reach it.
 */
#include "framework/procedure/procedure_registry.h"

#include "engine/core/log.h"

namespace framework {

ProcedureRegistry& ProcedureRegistry::Instance() {
  static ProcedureRegistry registry;
  return registry;
}

}  // namespace framework
