#pragma once
// Kinds of the game folders by name; see engine/engine_kinds.h for how registration works.

#include "framework/framework_kinds.h"

namespace Quellar {

/// Everything the game loads by name: every game folder below, and every framework and engine kind.
/// Called at start-up (GameApp::Boot).
void RegisterGameKinds();

void RegisterGameDataKinds();  // game/data
void RegisterGameDialogsKinds();  // game/dialogs
void RegisterGameEffectsKinds();  // game/effects
void RegisterGameNativeKinds();  // game/native
void RegisterGameRunKinds();  // game/run
void RegisterGameShellKinds();  // game/shell
void RegisterGameUiKinds();  // game/ui

}  // namespace Quellar
