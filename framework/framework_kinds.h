#pragma once
// Kinds of the framework folders by name; see engine/engine_kinds.h for how registration works.

#include "engine/engine_kinds.h"

namespace framework {

/// Every framework folder below, and every engine kind.
void RegisterFrameworkKinds();

void RegisterFrameworkBaseKinds();  // framework/base
void RegisterFrameworkDatanodeKinds();  // framework/datanode
void RegisterFrameworkDatatableKinds();  // framework/datatable
void RegisterFrameworkDebuggerKinds();  // framework/debugger
void RegisterFrameworkDownloadKinds();  // framework/download
void RegisterFrameworkEntityKinds();  // framework/entity
void RegisterFrameworkEventKinds();  // framework/event
void RegisterFrameworkFsmKinds();  // framework/fsm
void RegisterFrameworkLocalizationKinds();  // framework/localization
void RegisterFrameworkNetworkKinds();  // framework/network
void RegisterFrameworkObjectpoolKinds();  // framework/objectpool
void RegisterFrameworkProcedureKinds();  // framework/procedure
void RegisterFrameworkResourceKinds();  // framework/resource
void RegisterFrameworkSceneKinds();  // framework/scene
void RegisterFrameworkSettingKinds();  // framework/setting
void RegisterFrameworkSoundKinds();  // framework/sound
void RegisterFrameworkUiKinds();  // framework/ui
void RegisterFrameworkWebrequestKinds();  // framework/webrequest

}  // namespace framework
