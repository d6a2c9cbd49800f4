/*
 * Declares static functions that turn an asset name into its content path, with no state of their
 * own, so no instance is needed.
 */
#pragma once
// Where every kind of asset lives, by name.
#include <string>

namespace Quellar {

class AssetUtility {
 public:
  static std::string GetDataTableAsset(const std::string& assetName);
  /// Under the current language's folder.
  static std::string GetDictionaryAsset(const std::string& assetName);
  // Depends on the current language too, so a path kept across a language change still points into
  // the old folder.
  static std::string GetFontAsset(const std::string& assetName);
  static std::string GetSceneAsset(const std::string& assetName);
  static std::string GetMusicAsset(const std::string& assetName);
  static std::string GetSoundAsset(const std::string& assetName);
  static std::string GetEntityAsset(const std::string& assetName);
  static std::string GetUIFormAsset(const std::string& assetName);
  static std::string GetUISpriteAsset(const std::string& assetName);
  static std::string GetUISoundAsset(const std::string& assetName);

  // Both extensions include the dot, because the path builders append them directly to the name.
  static constexpr const char* SceneExtension = ".scene";
  static constexpr const char* ObjectExtension = ".object";

 private:
  static std::string CurrentLanguageName();
};

}  // namespace Quellar
