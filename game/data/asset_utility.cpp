/*
 * Builds content paths by joining a fixed folder, the given asset name and an extension.
 * Dictionary and font paths also hold a language folder, read at every call, so the same name can
 * give another path once the language changes. Paths are only put together as text; whether a file
 * exists is not checked here.
 */
#include "game/data/asset_utility.h"

#include "framework/localization/localization_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {

// Falls back to English while there is no localization component, so dictionary and font paths can
// still be built then.
std::string AssetUtility::CurrentLanguageName() {
  auto* loc = GameEntry::Localization();
  return framework::LanguageName(loc ? loc->GetLanguage() : framework::Language::English);
}

std::string AssetUtility::GetDataTableAsset(const std::string& n) { return "Assets/GameMain/DataTables/" + n + ".txt"; }
std::string AssetUtility::GetDictionaryAsset(const std::string& n) {
  return "Assets/GameMain/Localization/" + CurrentLanguageName() + "/Dictionaries/" + n + ".xml";
}
std::string AssetUtility::GetFontAsset(const std::string& n) {
  return "Assets/GameMain/Localization/" + CurrentLanguageName() + "/Fonts/" + n + ".ttf";
}
// The name goes in unchanged: "Menu" gives "Assets/GameMain/Scenes/Menu.scene".
std::string AssetUtility::GetSceneAsset(const std::string& n) { return "Assets/GameMain/Scenes/" + n + SceneExtension; }
std::string AssetUtility::GetMusicAsset(const std::string& n) { return "Assets/GameMain/Music/" + n + ".mp3"; }
std::string AssetUtility::GetSoundAsset(const std::string& n) { return "Assets/GameMain/Sounds/" + n + ".wav"; }
std::string AssetUtility::GetEntityAsset(const std::string& n) { return "Assets/GameMain/Entities/" + n + ObjectExtension; }
std::string AssetUtility::GetUIFormAsset(const std::string& n) {
  return "Assets/GameMain/UI/UIForms/" + n + ObjectExtension;
}
std::string AssetUtility::GetUISpriteAsset(const std::string& n) { return "Assets/GameMain/UI/UISprites/" + n + ".png"; }
std::string AssetUtility::GetUISoundAsset(const std::string& n) { return "Assets/GameMain/UI/UISounds/" + n + ".wav"; }

}  // namespace Quellar
