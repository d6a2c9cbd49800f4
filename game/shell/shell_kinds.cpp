// The game/shell folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/procedure/procedure_registry.h"
#include "game/shell/back_key.h"
#include "game/shell/game_entry.h"
#include "game/shell/loading_screen.h"
#include "game/shell/procedures/procedure_change_scene.h"
#include "game/shell/procedures/procedure_check_version.h"
#include "game/shell/procedures/procedure_launch.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_preload.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/shell/procedures/procedure_splash.h"
#include "game/shell/save_notice.h"

namespace Quellar {

void RegisterGameShellKinds() {
  // The lambda initialises a static, so the registrations run at the first call and later calls
  // change nothing. The language also makes two threads calling at once wait for a single run.
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    auto& procedures = framework::ProcedureRegistry::Instance();
    // The strings are what content refers to: a class may be renamed freely, but its string must
    // stay or content naming it no longer finds its kind.
    components.Register<BackKey>("Quellar.BackKey");
    components.Register<GameEntry>("Quellar.GameEntry");
    components.Register<LoadingScreen>("Quellar.LoadingScreen");
    // Procedures have a registry of their own; a procedure put among the components would not be
    // found there.
    procedures.Register<ProcedureChangeScene>("Quellar.ProcedureChangeScene");
    procedures.Register<ProcedureCheckVersion>("Quellar.ProcedureCheckVersion");
    procedures.Register<ProcedureLaunch>("Quellar.ProcedureLaunch");
    procedures.Register<ProcedureMain>("Quellar.ProcedureMain");
    procedures.Register<ProcedurePreload>("Quellar.ProcedurePreload");
    procedures.Register<ProcedureReady>("Quellar.ProcedureReady");
    procedures.Register<ProcedureSplash>("Quellar.ProcedureSplash");
    components.Register<SaveNotice>("Quellar.SaveNotice");
    // The value carries no result; it gives the static something to hold.
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
