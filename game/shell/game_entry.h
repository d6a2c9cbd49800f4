#pragma once
// The single access point of the game: every framework service and the game's own two services,
// looked up once when the root object starts and kept in static properties.
#include "engine/core/component.h"

namespace framework {
class BaseComponent;
class DataNodeComponent;
class DataTableComponent;
class DebuggerComponent;
class DownloadComponent;
class EntityComponent;
class EventComponent;
class FsmComponent;
class LocalizationComponent;
class NetworkComponent;
class ObjectPoolComponent;
class ProcedureComponent;
class ResourceComponent;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UIComponent;
class WebRequestComponent;
}  // namespace framework

namespace Quellar {

class SDKComponent;
class ConfigComponent;

class GameEntry : public engine::Component {
 public:
  static framework::BaseComponent* Base() { return s_Base; }
  static framework::DataNodeComponent* DataNode() { return s_DataNode; }
  static framework::DataTableComponent* DataTable() { return s_DataTable; }
  static framework::DebuggerComponent* Debugger() { return s_Debugger; }
  static framework::DownloadComponent* Download() { return s_Download; }
  static framework::EntityComponent* Entity() { return s_Entity; }
  static framework::EventComponent* Event() { return s_Event; }
  static framework::FsmComponent* Fsm() { return s_Fsm; }
  static framework::LocalizationComponent* Localization() { return s_Localization; }
  static framework::NetworkComponent* Network() { return s_Network; }
  static framework::ObjectPoolComponent* ObjectPool() { return s_ObjectPool; }
  static framework::ProcedureComponent* Procedure() { return s_Procedure; }
  static framework::ResourceComponent* Resource() { return s_Resource; }
  static framework::SceneComponent* Scene() { return s_Scene; }
  static framework::SettingComponent* Setting() { return s_Setting; }
  static framework::SoundComponent* Sound() { return s_Sound; }
  static framework::UIComponent* UI() { return s_UI; }
  static framework::WebRequestComponent* WebRequest() { return s_WebRequest; }
  static SDKComponent* SDK() { return s_SDK; }
  static ConfigComponent* Config() { return s_Config; }

  /// Clears every property and the game's other per-world statics (the main font, the music
  /// serial, the entity serial, the reward dialog's counter, the ready screen's first set-up): a new
  /// world is about to start, or the last one has gone; tests boot many in one process.
  static void ResetForNewWorld();

  void Start() override;
  void OnApplicationPause(bool pauseStatus) override;

 private:
  static void InitBuiltinComponents();
  static void InitCustomComponents();

  static inline framework::BaseComponent* s_Base = nullptr;
  static inline framework::DataNodeComponent* s_DataNode = nullptr;
  static inline framework::DataTableComponent* s_DataTable = nullptr;
  static inline framework::DebuggerComponent* s_Debugger = nullptr;
  static inline framework::DownloadComponent* s_Download = nullptr;
  static inline framework::EntityComponent* s_Entity = nullptr;
  static inline framework::EventComponent* s_Event = nullptr;
  static inline framework::FsmComponent* s_Fsm = nullptr;
  static inline framework::LocalizationComponent* s_Localization = nullptr;
  static inline framework::NetworkComponent* s_Network = nullptr;
  static inline framework::ObjectPoolComponent* s_ObjectPool = nullptr;
  static inline framework::ProcedureComponent* s_Procedure = nullptr;
  static inline framework::ResourceComponent* s_Resource = nullptr;
  static inline framework::SceneComponent* s_Scene = nullptr;
  static inline framework::SettingComponent* s_Setting = nullptr;
  static inline framework::SoundComponent* s_Sound = nullptr;
  static inline framework::UIComponent* s_UI = nullptr;
  static inline framework::WebRequestComponent* s_WebRequest = nullptr;
  static inline SDKComponent* s_SDK = nullptr;
  static inline ConfigComponent* s_Config = nullptr;

  friend struct GameEntryTestAccess;
};

/// Lets tests and tools that run without the full root object plug in single services.
struct GameEntryTestAccess {
  static void SetSetting(framework::SettingComponent* s) { GameEntry::s_Setting = s; }
  static void SetDataNode(framework::DataNodeComponent* d) { GameEntry::s_DataNode = d; }
  static void SetSDK(SDKComponent* sdk) { GameEntry::s_SDK = sdk; }
  static void SetBase(framework::BaseComponent* b) { GameEntry::s_Base = b; }
  static void SetLocalization(framework::LocalizationComponent* l) { GameEntry::s_Localization = l; }
  static void SetConfig(ConfigComponent* c) { GameEntry::s_Config = c; }
  static void SetSound(framework::SoundComponent* s) { GameEntry::s_Sound = s; }
  static void SetUI(framework::UIComponent* u) { GameEntry::s_UI = u; }
  static void SetScene(framework::SceneComponent* s) { GameEntry::s_Scene = s; }
  static void SetDataTable(framework::DataTableComponent* d) { GameEntry::s_DataTable = d; }
  static void SetEvent(framework::EventComponent* e) { GameEntry::s_Event = e; }
  static void SetEntity(framework::EntityComponent* e) { GameEntry::s_Entity = e; }
};

}  // namespace Quellar
