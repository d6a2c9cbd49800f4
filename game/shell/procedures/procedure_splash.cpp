/*
 * Leaves this state at the first update: editor resources go straight to preloading, while other
 * resources pass the version check first.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/shell/procedures/procedure_splash.h"

#include "framework/base/base_component.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_check_version.h"
#include "game/shell/procedures/procedure_preload.h"

namespace Quellar {

void ProcedureSplash::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  // The base update runs before the change of state is asked for.
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (GameEntry::Base()->EditorResourceMode()) ChangeState<ProcedurePreload>(procedureOwner);
  else ChangeState<ProcedureCheckVersion>(procedureOwner);
}

}  // namespace Quellar
