#pragma once
// The services a run reads, looked up once when it is set up. ForEach is the one list of them: each
// with the name a missing one is logged under and where GameEntry keeps it.
#include <string>

#include "game/shell/game_entry.h"

namespace Quellar {

struct RunServices {
  framework::SettingComponent* setting = nullptr;
  ConfigComponent* config = nullptr;
  framework::BaseComponent* base = nullptr;
  SDKComponent* sdk = nullptr;
  framework::SoundComponent* sound = nullptr;
  framework::UIComponent* ui = nullptr;
  framework::SceneComponent* scene = nullptr;
  framework::DataTableComponent* dataTable = nullptr;
  framework::EventComponent* event = nullptr;
  framework::EntityComponent* entity = nullptr;

  /// Calls visit(service, name, get, set) for every service, in the order above: `service` is the
  /// member, `get` GameEntry's property and `set` how a test plugs one in.
  template <typename Self, typename Visit>
  static void ForEach(Self& self, Visit&& visit) {
    using A = GameEntryTestAccess;
    visit(self.setting, "Setting", &GameEntry::Setting, &A::SetSetting);
    visit(self.config, "Config", &GameEntry::Config, &A::SetConfig);
    visit(self.base, "Base", &GameEntry::Base, &A::SetBase);
    visit(self.sdk, "SDK", &GameEntry::SDK, &A::SetSDK);
    visit(self.sound, "Sound", &GameEntry::Sound, &A::SetSound);
    visit(self.ui, "UI", &GameEntry::UI, &A::SetUI);
    visit(self.scene, "Scene", &GameEntry::Scene, &A::SetScene);
    visit(self.dataTable, "DataTable", &GameEntry::DataTable, &A::SetDataTable);
    visit(self.event, "Event", &GameEntry::Event, &A::SetEvent);
    visit(self.entity, "Entity", &GameEntry::Entity, &A::SetEntity);
  }

  /// The services GameEntry holds now.
  static RunServices FromGameEntry() {
    RunServices found;
    ForEach(found, [](auto*& service, const char*, auto get, auto) { service = get(); });
    return found;
  }

  /// The names of the missing services, comma-separated; empty when every one is there.
  std::string Missing() const {
    std::string missing;
    ForEach(*this, [&](const auto* service, const char* name, auto, auto) {
      if (!service) missing += std::string(missing.empty() ? "" : ", ") + name;
    });
    return missing;
  }
};

}  // namespace Quellar
