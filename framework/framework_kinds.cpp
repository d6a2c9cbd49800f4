/*
 * Single entry point that registers the engine's kinds first and then the framework's, through one
 * function per folder; a new folder's kinds stay out of it until its function is added to the list
 * here.
 */
#include "framework/framework_kinds.h"

namespace framework {

void RegisterFrameworkKinds() {
  engine::RegisterEngineKinds();
  RegisterFrameworkBaseKinds();
  RegisterFrameworkDatanodeKinds();
  RegisterFrameworkDatatableKinds();
  RegisterFrameworkDebuggerKinds();
  RegisterFrameworkDownloadKinds();
  RegisterFrameworkEntityKinds();
  RegisterFrameworkEventKinds();
  RegisterFrameworkFsmKinds();
  RegisterFrameworkLocalizationKinds();
  RegisterFrameworkNetworkKinds();
  RegisterFrameworkObjectpoolKinds();
  RegisterFrameworkProcedureKinds();
  RegisterFrameworkResourceKinds();
  RegisterFrameworkSceneKinds();
  RegisterFrameworkSettingKinds();
  RegisterFrameworkSoundKinds();
  RegisterFrameworkUiKinds();
  RegisterFrameworkWebrequestKinds();
}

}  // namespace framework
