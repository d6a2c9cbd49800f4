/*
 * Registers the framework's kinds by name first, then those of each game folder.
 */
#include "game/game_kinds.h"

namespace Quellar {

void RegisterGameKinds() {
  framework::RegisterFrameworkKinds();
  RegisterGameDataKinds();
  RegisterGameDialogsKinds();
  RegisterGameEffectsKinds();
  RegisterGameNativeKinds();
  RegisterGameRunKinds();
  RegisterGameShellKinds();
  RegisterGameUiKinds();
}

}  // namespace Quellar
