#pragma once
// Every kind content creates by name ("MeshRenderer", "Quellar.DRCar", ...) is registered by one function
// per folder, called explicitly: a program links only the folders it registers, and a registration
// function that is called but missing is a link error. Each function may be called any number of times.
// Library code never self-registers from static initialisers (the QUELLAR_REGISTER_* macros are for a
// test's or a benchmark's own files); a new kind is added to its folder's *_kinds.cpp.

namespace engine {

/// Every engine folder below.
void RegisterEngineKinds();

void RegisterEngineAnimKinds();  // engine/anim
void RegisterEnginePhysicsKinds();  // engine/physics
void RegisterEngineRenderKinds();  // engine/render
void RegisterEngineTweenKinds();  // engine/tween
void RegisterEngineUiKinds();  // engine/ui
void RegisterEngineVehicleKinds();  // engine/vehicle

}  // namespace engine
