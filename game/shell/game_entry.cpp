#include "game/shell/game_entry.h"

namespace Quellar {

void GameEntry::ResetForNewWorld() {
  s_Base = nullptr;
  s_DataNode = nullptr;
  s_DataTable = nullptr;
  s_Debugger = nullptr;
  s_Download = nullptr;
  s_Entity = nullptr;
  s_Event = nullptr;
  s_Fsm = nullptr;
  s_Localization = nullptr;
  s_Network = nullptr;
  s_ObjectPool = nullptr;
  s_Procedure = nullptr;
  s_Resource = nullptr;
  s_Scene = nullptr;
  s_Setting = nullptr;
  s_Sound = nullptr;
  s_UI = nullptr;
  s_WebRequest = nullptr;
  s_SDK = nullptr;
  s_Config = nullptr;
}

void GameEntry::Start() {
  InitBuiltinComponents();
  InitCustomComponents();
}

void GameEntry::InitBuiltinComponents() {}
void GameEntry::InitCustomComponents() {}
void GameEntry::OnApplicationPause(bool) {}

}  // namespace Quellar
