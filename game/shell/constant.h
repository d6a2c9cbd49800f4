/*
 * Fixes the numbers and key strings under which scenes, forms, settings and data nodes are looked
 * up. The strings are the stored keys themselves, so editing one leaves values saved under the old
 * text unread. Layer ids are the exception to the compile-time constants: they are resolved from
 * names at run time. Small builder functions complete the keys that end in a number or contain a
 * sound group.
 */
#pragma once
// Game-wide ids and constants: scene and form ids, saved-setting and data-node keys, load priorities.
#include <string>

namespace Quellar {

enum class SceneId : int { Undefined = 0, Menu = 1, Main = 2 };

// The numbers are written out, so reordering the entries changes nothing. A new form needs a
// number of its own, and 106 is already in use.
enum class UIFormId : int {
  Undefined = 0,
  DialogForm = 1,
  MenuForm = 100,
  GetMoneyDialogFrom = 101,
  AboutForm = 102,
  BuyForm = 103,
  UnlockCarDialogFrom = 104,
  DayLoginDialogFrom = 105,
  // 106 has no name: the guide dialog is opened with the bare number.
  SettingDialogFrom = 107,
  ShopDialogFrom = 108,
  ChallengeDialogFrom = 109,
};

namespace Constant {

// The ids are functions and not constants because the engine's layer table is consulted at run
// time; a name missing from it yields 0.
struct Layer {
  static constexpr const char* DefaultLayerName = "Default";
  static constexpr const char* UILayerName = "UI";
  static constexpr const char* TargetableObjectLayerName = "Targetable Object";
  static int DefaultLayerId();
  static int UILayerId();
  static int TargetableObjectLayerId();
};

/// Keys of the saved settings and of the data-node blackboard, with the defaults their readers pass.
struct Setting {
  // Saved settings.
  static constexpr const char* Language = "Setting.Language";
  static constexpr const char* QualityLevel = "Setting.QualityLevel";
  static constexpr const char* SoundGroupMuted = "Setting.{0}Muted";    // {0}: Music, Sound, UISound
  static constexpr const char* SoundGroupVolume = "Setting.{0}Volume";  // {0}: Music, Sound, UISound
  static constexpr float MusicVolumeDefault = 0.3f;
  static constexpr float SoundVolumeDefault = 1.0f;
  static constexpr const char* GameMoney = "GameMoney";
  static constexpr const char* GameDiamond = "GameDiamond";
  static constexpr const char* GameMAXDis = "GameMAXDis";
  static constexpr const char* GameLevel = "GameLevel";
  static constexpr int GameLevelDefault = 1;
  static constexpr const char* UserCarId = "UserCarId";
  // The same id as the first car that the debug window unlocks.
  static constexpr int UserCarIdDefault = 10001;
  static constexpr const char* CarIdPrefix = "CarId_";  // + car id
  static constexpr const char* ForceLevel = "ForceLevel";
  static constexpr const char* DragLevel = "DragLevel";
  static constexpr const char* OilLevel = "OilLevel";
  static constexpr const char* OffLineLevel = "OffLineLevel";
  static constexpr const char* GameLastOutTime = "GameLastOutTime";
  static constexpr const char* FirstGame = "FirstGame";
  static constexpr const char* Guide1 = "Guide_1";
  static constexpr const char* Guide2 = "Guide_2";
  static constexpr const char* Guide3 = "Guide_3";
  static constexpr const char* DayLoginDate = "dayLoginDate";
  static constexpr const char* DayLoginCount = "dayLoginCount";
  static constexpr const char* TaskChangeTime = "TaskChangeTime";
  // The number must follow the prefix directly: slot 2 gives "Task2", which cannot be confused
  // with "TaskChangeTime" or "TaskFinishType2".
  static constexpr const char* TaskPrefix = "Task";                      // + slot 1..3
  static constexpr const char* TaskFinishTypePrefix = "TaskFinishType";  // + kind 1..5
  static constexpr const char* FinishTaskPrefix = "FinishTask";          // + slot
  static constexpr const char* GetFreeDiamondTime = "GetFreeDiamondTime";
  static constexpr const char* ShareFirst = "ShareFirst";
  static constexpr const char* TrebleDate = "trebleDate";

  // Data nodes (memory only).
  static constexpr const char* CanShowCarUnlock = "CanShowCarUnlock";
  static constexpr const char* CanShowBuy = "CanShowBuy";
  static constexpr const char* NeedOffLine = "NeedOffLine";
  static constexpr const char* FreeUpgrade = "FreeUpgrade";
  static constexpr const char* LevelUptime = "LevelUptime";
  static constexpr const char* LevelUptimes = "LevelUptimes";
  static constexpr const char* LevelUpCount = "LevelUpCount";
  static constexpr const char* Trebletimes = "Trebletimes";
  static constexpr const char* GameTimes = "GameTimes";
  // Has the same text as the saved setting FirstGame. The two live in different stores, so the
  // separate constant shows which one a caller means.
  static constexpr const char* FirstGameNode = "FirstGame";
  static constexpr const char* GuideDialogId = "GuideDialogId";
  static constexpr const char* GuideId = "GuideId";

  // The id is appended as plain decimal, without padding or a range check: 10001 gives
  // "CarId_10001".
  static std::string CarId(int carId) { return CarIdPrefix + std::to_string(carId); }
  static std::string Task(int slot) { return TaskPrefix + std::to_string(slot); }
  static std::string TaskFinishType(int kind) { return TaskFinishTypePrefix + std::to_string(kind); }
  // Slot 3 gives "FinishTask3", while Task(3) gives "Task3"; the two keys of one slot differ only
  // in their prefix.
  static std::string FinishTask(int slot) { return FinishTaskPrefix + std::to_string(slot); }
  // Muted("Music") gives "Setting.MusicMuted", the same text as SoundGroupMuted with {0} filled
  // in. The pattern is repeated here by hand, so both must change together, and the same holds for
  // Volume and SoundGroupVolume.
  static std::string Muted(const std::string& group) { return "Setting." + group + "Muted"; }
  static std::string Volume(const std::string& group) { return "Setting." + group + "Volume"; }
};

struct ProcedureData {
  static constexpr const char* NextSceneId = "NextSceneId";
  static constexpr const char* GameMode = "GameMode";
  // The text starts with a small letter, unlike the constant's name, so use the constant when
  // looking it up.
  static constexpr const char* ChooseZXAngle = "chooseZXAngle";
};

// The values form tiers: 100 for configuration, tables and dictionaries, 50 for fonts and forms,
// 30 for both kinds of sound, 20 for music and 0 for scenes. A new kind of asset should be placed
// relative to these.
struct AssetPriority {
  static constexpr int ConfigAsset = 100;
  static constexpr int DataTableAsset = 100;
  static constexpr int DictionaryAsset = 100;
  static constexpr int FontAsset = 50;
  static constexpr int MusicAsset = 20;
  static constexpr int SceneAsset = 0;
  static constexpr int SoundAsset = 30;
  static constexpr int UIFormAsset = 50;
  static constexpr int UISoundAsset = 30;
};

}  // namespace Constant

}  // namespace Quellar
