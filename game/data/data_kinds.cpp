// The game/data folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/datatable/data_row_base.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"

namespace Quellar {

// Makes the configuration component and the nine row types known to the registries. The work sits
// in the initializer of a local static, which runs once, so repeated calls register nothing twice.
void RegisterGameDataKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    auto& rows = framework::DataRowRegistry::Instance();
    // The string is the key content uses, apart from the C++ name: a class can be renamed freely,
    // but changing the string breaks content that refers to it.
    components.Register<ConfigComponent>("Quellar.ConfigComponent");
    rows.Register<DREntity>("Quellar.DREntity");
    rows.Register<DRMusic>("Quellar.DRMusic");
    rows.Register<DRScene>("Quellar.DRScene");
    rows.Register<DRSound>("Quellar.DRSound");
    rows.Register<DRUIForm>("Quellar.DRUIForm");
    rows.Register<DRUISound>("Quellar.DRUISound");
    rows.Register<DRCar>("Quellar.DRCar");
    rows.Register<DRChallenge>("Quellar.DRChallenge");
    rows.Register<DRLevel>("Quellar.DRLevel");
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
