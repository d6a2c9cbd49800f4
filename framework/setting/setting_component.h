#pragma once
// The saved-settings store: typed values under string keys, kept on disk across launches.
// A save writes a temporary file, flushes it and renames it over the old one, so a crash at any
// moment leaves either the old or the new file, never a torn one.
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "framework/base/service_registry.h"

namespace framework {

class SettingComponent : public ServiceComponent {
 public:
  using Value = std::variant<bool, int, float, std::string>;

  SettingComponent();

  /// File the store reads and saves ("" keeps it in memory only).
  void SetFilePath(std::string path);
  const std::string& FilePath() const { return m_FilePath; }
  /// Reads the file (or its last good copy). Returns false when nothing valid was found.
  bool Load();
  /// Writes every value durably. Returns false (and logs) on failure; the old file stays.
  bool Save();

  bool HasSetting(const std::string& name) const;
  void RemoveSetting(const std::string& name);
  void RemoveAllSettings();
  int Count() const { return static_cast<int>(m_Values.size()); }
  std::vector<std::string> GetAllSettingNames() const;

  bool GetBool(const std::string& name, bool defaultValue = false) const;
  void SetBool(const std::string& name, bool value);
  int GetInt(const std::string& name, int defaultValue = 0) const;
  void SetInt(const std::string& name, int value);
  float GetFloat(const std::string& name, float defaultValue = 0.0f) const;
  void SetFloat(const std::string& name, float value);
  std::string GetString(const std::string& name, const std::string& defaultValue = {}) const;
  void SetString(const std::string& name, const std::string& value);

  /// "fileName": the store's file, relative to the save folder (default "settings.json").
  void Deserialize(const nlohmann::json& data) override;

  /// Folder of the player's saved files; set by the app before the start scene loads.
  static void SetSaveDirectory(std::string dir);
  static const std::string& SaveDirectory();
  static constexpr const char* kDefaultFileName = "settings.json";

  /// Copy of the file before the last save ("<file>.bak"); the fallback when the file is damaged.
  std::string BackupPath() const { return m_FilePath.empty() ? std::string() : m_FilePath + ".bak"; }
  /// Values changed since the last load or save.
  bool IsDirty() const { return m_Dirty; }
  /// The last Load found the file damaged or missing and used the backup copy.
  bool LoadedFromBackup() const { return m_LoadedFromBackup; }

  /// Registers, then reads the file when one is set.
  void Awake() override;
  /// Unsaved changes are written when the game quits or the store goes away.
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  enum class Source { Valid, Missing, Damaged };
  Source ReadStore(const std::string& path, std::map<std::string, Value>& out);
  template <typename T>
  T GetTyped(const std::string& name, const T& defaultValue) const;
  void Put(const std::string& name, Value value);

  std::map<std::string, Value> m_Values;
  std::string m_FilePath;
  bool m_Dirty = false;
  bool m_LoadedFromBackup = false;
};

}  // namespace framework
