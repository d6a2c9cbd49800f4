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

  void Deserialize(const nlohmann::json& data) override;

 private:
  std::map<std::string, Value> m_Values;
  std::string m_FilePath;
};

}  // namespace framework
