#include "framework/setting/setting_component.h"

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "framework/setting/setting_file.h"

namespace framework {

QUELLAR_REGISTER_COMPONENT(SettingComponent, "SettingComponent");

using engine::Log;

namespace {
std::string& SaveDirRef() {
  static std::string dir;
  return dir;
}

// A file name from content must stay inside the save folder.
bool IsSafeRelativeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}
}  // namespace

SettingComponent::SettingComponent() = default;

void SettingComponent::SetSaveDirectory(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  SaveDirRef() = std::move(dir);
}

const std::string& SettingComponent::SaveDirectory() { return SaveDirRef(); }

void SettingComponent::SetFilePath(std::string path) { m_FilePath = std::move(path); }

void SettingComponent::Deserialize(const nlohmann::json& data) {
  std::string fileName = kDefaultFileName;
  if (data.is_object() && data.contains("fileName")) {
    const auto& j = data["fileName"];
    if (j.is_string() && IsSafeRelativeName(j.get<std::string>())) {
      fileName = j.get<std::string>();
    } else {
      Log::Error("Setting file name '{0}' is not a plain name inside the save folder; using '{1}'.",
                 j.is_string() ? j.get<std::string>() : j.dump(), kDefaultFileName);
    }
  }
  if (SaveDirectory().empty()) {
    Log::Warning("No save folder is set: settings are kept in memory only.");
    m_FilePath.clear();
    return;
  }
  m_FilePath = SaveDirectory() + "/" + fileName;
}

void SettingComponent::Awake() {
  ServiceComponent::Awake();
  if (!m_FilePath.empty()) Load();
}

void SettingComponent::OnApplicationQuit() {
  if (m_Dirty) Save();
}

void SettingComponent::OnDestroy() {
  if (m_Dirty) Save();
  ServiceComponent::OnDestroy();
}

SettingComponent::Source SettingComponent::ReadStore(const std::string& path, std::map<std::string, Value>& out) {
  std::string text, error;
  switch (setting_file::ReadFile(path, text, error)) {
    case setting_file::ReadStatus::Missing:
      return Source::Missing;
    case setting_file::ReadStatus::Failed:
      Log::Error("Can not read settings file '{0}': {1}", path, error);
      break;
    case setting_file::ReadStatus::Ok:
      if (setting_file::Decode(text, out, error)) return Source::Valid;
      Log::Error("Settings file '{0}' is damaged ({1}).", path, error);
      break;
  }
  // Keep the damaged file for inspection and so that no later save overwrites what it may still hold.
  std::string aside = setting_file::MoveAside(path);
  if (aside.empty()) Log::Error("Can not move the damaged settings file '{0}' aside.", path);
  else Log::Error("Damaged settings file '{0}' moved to '{1}'.", path, aside);
  return Source::Damaged;
}

bool SettingComponent::Load() {
  m_LoadedFromBackup = false;
  if (m_FilePath.empty()) return false;
  // A save cut short leaves its temporary files; they never hold a completed save.
  ::unlink((m_FilePath + ".tmp").c_str());
  ::unlink((BackupPath() + ".tmp").c_str());

  std::map<std::string, Value> values;
  Source main = ReadStore(m_FilePath, values);
  if (main == Source::Valid) {
    m_Values = std::move(values);
    m_Dirty = false;
    return true;
  }
  Source backup = ReadStore(BackupPath(), values);
  if (backup == Source::Valid) {
    Log::Warning("Settings restored from the backup copy '{0}'.", BackupPath());
    m_Values = std::move(values);
    m_LoadedFromBackup = true;
    m_Dirty = false;
    // Put the good copy back in place at once, so the next launch does not depend on the backup.
    std::string error;
    if (!setting_file::WriteDurably(m_FilePath, m_FilePath + ".tmp", {}, setting_file::Encode(m_Values), error))
      Log::Error("Can not restore settings file '{0}': {1}", m_FilePath, error);
    return true;
  }
  m_Values.clear();
  m_Dirty = false;
  if (main == Source::Damaged || backup == Source::Damaged)
    Log::Error("No valid settings found in '{0}'; starting with empty settings.", m_FilePath);
  return false;
}

bool SettingComponent::Save() {
  if (m_FilePath.empty()) {
    m_Dirty = false;
    return true;
  }
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(m_FilePath).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder, ec)) std::filesystem::create_directories(folder, ec);
  std::string error;
  if (!setting_file::WriteDurably(m_FilePath, m_FilePath + ".tmp", BackupPath(), setting_file::Encode(m_Values),
                                  error)) {
    Log::Error("Can not save settings to '{0}': {1}", m_FilePath, error);
    return false;
  }
  m_Dirty = false;
  return true;
}

bool SettingComponent::HasSetting(const std::string& name) const { return m_Values.count(name) > 0; }

void SettingComponent::RemoveSetting(const std::string& name) {
  if (m_Values.erase(name) > 0) m_Dirty = true;
}

void SettingComponent::RemoveAllSettings() {
  if (!m_Values.empty()) m_Dirty = true;
  m_Values.clear();
}

std::vector<std::string> SettingComponent::GetAllSettingNames() const {
  std::vector<std::string> names;
  names.reserve(m_Values.size());
  for (const auto& [name, value] : m_Values) names.push_back(name);
  return names;
}

template <typename T>
T SettingComponent::GetTyped(const std::string& name, const T& defaultValue) const {
  auto it = m_Values.find(name);
  if (it == m_Values.end()) return defaultValue;
  const T* v = std::get_if<T>(&it->second);
  return v ? *v : defaultValue;
}

void SettingComponent::Put(const std::string& name, Value value) {
  m_Values[name] = std::move(value);
  m_Dirty = true;
}

bool SettingComponent::GetBool(const std::string& name, bool defaultValue) const { return GetTyped(name, defaultValue); }
void SettingComponent::SetBool(const std::string& name, bool value) { Put(name, value); }
int SettingComponent::GetInt(const std::string& name, int defaultValue) const { return GetTyped(name, defaultValue); }
void SettingComponent::SetInt(const std::string& name, int value) { Put(name, value); }
float SettingComponent::GetFloat(const std::string& name, float defaultValue) const {
  return GetTyped(name, defaultValue);
}
void SettingComponent::SetFloat(const std::string& name, float value) { Put(name, value); }
std::string SettingComponent::GetString(const std::string& name, const std::string& defaultValue) const {
  return GetTyped(name, defaultValue);
}
void SettingComponent::SetString(const std::string& name, const std::string& value) { Put(name, value); }

}  // namespace framework
