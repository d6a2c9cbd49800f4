/*
 * Keeps typed settings in memory and mirrors them to a main file with a backup copy. Load fills
 * m_Values from whichever file is valid, setters go through Put, and Save writes either directly
 * or through a SettingWriter whose results PollWriter collects. m_Dirty tells whether there is
 * something to save, while m_FromDisk names the values that came from a file and may still be
 * repaired from the backup. A background save is known to have succeeded or failed only after
 * polling, so Flush waits for the writer and polls before it answers.
 */
#include "framework/setting/setting_component.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "framework/setting/setting_file.h"
#include "framework/setting/setting_writer.h"

namespace framework {

using engine::Log;

namespace {
// One folder shared by all stores in the process, empty until SetSaveDirectory is called.
std::string& SaveDirRef() {
  static std::string dir;
  return dir;
}

// A file name from content must stay inside the save folder.
bool IsSafeRelativeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  // The <= lets a trailing slash produce one last empty part, so "a/" is refused just like "a//b"
  // and "a/../b", while "slots/one" passes.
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

SettingComponent::~SettingComponent() = default;  // the writer finishes what it was given

// Trailing slashes go because Deserialize adds its own: "/data/save//" becomes "/data/save". A
// lone "/" is kept.
void SettingComponent::SetSaveDirectory(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  SaveDirRef() = std::move(dir);
}

const std::string& SettingComponent::SaveDirectory() { return SaveDirRef(); }

// Waits for the old writer and collects its result first, since a writer is bound to the path it
// was created with. The values in memory are untouched; what was known about the old file's
// content no longer applies to the new path.
void SettingComponent::SetFilePath(std::string path) {
  if (m_Writer) {
    m_Writer->WaitIdle();
    PollWriter();
    m_Writer.reset();
  }
  m_FilePath = std::move(path);
  m_OnDiskKnown = false;
}

// Turning background writing off finishes the pending work first, so a direct save can not run
// alongside the writer on the same files.
void SettingComponent::SetWriteInBackground(bool background) {
  if (!background && m_Writer) {
    m_Writer->WaitIdle();
    PollWriter();
    m_Writer.reset();
  }
  m_Background = background;
}

// Settles the path and write mode but reads no file; Awake does the loading. A bad file name falls
// back to the default with an error, and without a save folder the path is empty, which the other
// methods take as memory only.
void SettingComponent::Deserialize(const nlohmann::json& data) {
  std::string fileName = kDefaultFileName;
  // The game's store writes on its own thread unless the scene says otherwise.
  m_Background = !(data.is_object() && data.contains("writeInBackground") && data["writeInBackground"].is_boolean() &&
                   !data["writeInBackground"].get<bool>());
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

// The phone may stop a backgrounded or starved app without another frame: the save is on disk before
// the hook returns.
void SettingComponent::OnApplicationSave() { Flush(); }
void SettingComponent::OnApplicationQuit() { Flush(); }

// Flush must come before the writer is dropped, so the last result is still collected and logged.
void SettingComponent::OnDestroy() {
  Flush();
  m_Writer.reset();
  ServiceComponent::OnDestroy();
}

void SettingComponent::Update() { PollWriter(); }

// Reads and decodes one file. A file that can not be read counts as damaged, the same as one that
// can not be decoded. In quiet mode a bad file is neither logged nor moved, which suits the backup
// when the main file is already valid.
SettingComponent::Source SettingComponent::ReadStore(const std::string& path, std::map<std::string, Value>& out,
                                                     bool quiet) {
  std::string text, error;
  switch (setting_file::ReadFile(path, text, error)) {
    case setting_file::ReadStatus::Missing:
      return Source::Missing;
    case setting_file::ReadStatus::Failed:
      if (quiet) return Source::Damaged;
      Log::Error("Can not read settings file '{0}': {1}", path, error);
      break;
    case setting_file::ReadStatus::Ok:
      if (setting_file::Decode(text, out, error)) return Source::Valid;
      if (quiet) return Source::Damaged;
      Log::Error("Settings file '{0}' is damaged ({1}).", path, error);
      break;
  }
  // Keep the damaged file for inspection and so that no later save overwrites what it may still hold.
  std::string aside = setting_file::MoveAside(path);
  if (aside.empty()) Log::Error("Can not move the damaged settings file '{0}' aside.", path);
  else Log::Error("Damaged settings file '{0}' moved to '{1}'.", path, aside);
  return Source::Damaged;
}

// Replaces the values in memory, dropping unsaved changes, and returns whether stored settings
// were found. The main file is tried first, then the backup. With no path it returns false and
// leaves the current values alone.
bool SettingComponent::Load() {
  m_Revision = NextRevision();
  if (m_Writer) {
    // A save still being written must land first, or the read below would pick up older content.
    m_Writer->WaitIdle();
    PollWriter();
  }
  m_LoadedFromBackup = false;
  m_Backup.clear();
  m_FromDisk.clear();
  m_OnDiskKnown = false;
  m_Dirty = false;
  if (m_FilePath.empty()) return false;
  // A save cut short leaves its temporary files; they never hold a completed save.
  ::unlink((m_FilePath + ".tmp").c_str());
  ::unlink((BackupPath() + ".tmp").c_str());

  std::map<std::string, Value> values;
  Source main = ReadStore(m_FilePath, values);
  if (main == Source::Valid) {
    m_Values = std::move(values);
    // The backup is only consulted for single values of the wrong type; a damaged one is replaced by
    // the next save anyway.
    std::map<std::string, Value> backup;
    if (ReadStore(BackupPath(), backup, /*quiet=*/true) == Source::Valid) m_Backup = std::move(backup);
  } else {
    Source backup = ReadStore(BackupPath(), values);
    if (backup != Source::Valid) {
      m_Values.clear();
      // Both files missing is an ordinary first start: settings are empty and no problem is
      // flagged. kReset is raised only if at least one file existed but was unusable.
      if (main == Source::Damaged || backup == Source::Damaged) {
        Log::Error("No valid settings found in '{0}'; starting with empty settings.", m_FilePath);
        m_Problems |= kReset;
      }
      return false;
    }
    Log::Warning("Settings restored from the backup copy '{0}'.", BackupPath());
    m_Values = std::move(values);
    m_LoadedFromBackup = true;
    if (main == Source::Damaged) m_Problems |= kRestored;
    // Put the good copy back in place at once, so the next launch does not depend on the backup.
    std::string error;
    // Unlike Save, this passes no backup path, because the backup is the good copy just read. If
    // the write fails, the load still succeeds, but m_OnDiskKnown stays false since the main file
    // does not hold these values.
    if (!setting_file::WriteDurably(m_FilePath, m_FilePath + ".tmp", {}, setting_file::Encode(m_Values), error)) {
      Log::Error("Can not restore settings file '{0}': {1}", m_FilePath, error);
      for (const auto& [name, value] : m_Values) m_FromDisk.insert(name);
      return true;
    }
  }
  for (const auto& [name, value] : m_Values) m_FromDisk.insert(name);
  m_OnDisk = m_Values;
  m_OnDiskKnown = true;
  return true;
}

// In background mode true means the values were handed over, not that they are on disk. A direct
// save returns the real outcome and leaves m_Dirty set on failure. Without a path there is nothing
// to write, so it reports success.
bool SettingComponent::Save() {
  if (m_FilePath.empty()) {
    m_Dirty = false;
    return true;
  }
  if (!m_Dirty) return true;  // a failed write keeps the values marked changed
  if (m_Background) {
    if (!m_Writer) {
      std::optional<setting_file::Values> onDisk;
      if (m_OnDiskKnown) onDisk = std::move(m_OnDisk);
      m_OnDisk.clear();
      m_Writer = std::make_unique<SettingWriter>(m_FilePath, BackupPath(), std::move(onDisk));
      m_WriterBase = m_Requests;  // a new writer counts from 1: the store's counts go on from its own
    }
    // Turns the writer's own count into the store's: if 7 requests were made before this writer
    // existed, its first request becomes number 8.
    m_Requests = m_WriterBase + m_Writer->Request(m_Values);
    m_Dirty = false;
    return true;
  }
  std::string error;
  if (!setting_file::EnsureFolder(m_FilePath, error) ||
      !setting_file::WriteDurably(m_FilePath, m_FilePath + ".tmp", BackupPath(), setting_file::Encode(m_Values),
                                  error)) {
    SaveFailed(error);
    return false;
  }
  m_Dirty = false;
  m_Completed = ++m_Requests;
  SaveSucceeded();
  return true;
}

// Blocks until the outcome is known and returns false while the latest failure has not been
// followed by a success. A background failure discovered here is not retried in this call; it
// marks the values changed for the next save.
bool SettingComponent::Flush() {
  if (!Save() && !m_Background) return false;
  if (m_Writer) {
    m_Writer->WaitIdle();
    PollWriter();
  }
  return m_SaveError.empty();
}

void SettingComponent::PollWriter() {
  if (!m_Writer) return;
  SettingWriter::Report r = m_Writer->Poll();
  // Each request carries the full set of values, so a later success makes an earlier failure
  // irrelevant: failed 3 with completed 4 counts as saved, failed 5 with completed 4 does not.
  if (r.failedRequest > 0 && r.failedRequest > r.completed) {
    // The values stay marked changed, so the next save tries again.
    m_Dirty = true;
    SaveFailed(r.error);
  } else if (r.completed > 0 && m_WriterBase + r.completed > m_Completed) {
    SaveSucceeded();
  }
  // Completed counts are shifted by the writer's base as well, and max keeps the total from going
  // backwards.
  if (r.completed > 0) m_Completed = std::max(m_Completed, m_WriterBase + r.completed);
}

bool SettingComponent::WriterBusy() const { return m_Writer && m_Writer->Busy(); }

// m_SaveError serves twice: it suppresses repeats of the same message, and Flush reads it as the
// sign of an unresolved failure. A different error text is logged again.
void SettingComponent::SaveFailed(const std::string& error) {
  m_Problems |= kSaveFailed;
  ++m_FailedInARow;
  // A folder that can not be written fails every save: the log says so once, not at every coin.
  if (error == m_SaveError) return;
  m_SaveError = error;
  Log::Error("Can not save settings to '{0}': {1}", m_FilePath, error);
}

// Does nothing unless a failure was recorded, so ordinary saves stay out of the log.
void SettingComponent::SaveSucceeded() {
  if (m_SaveError.empty()) return;
  Log::Info("Settings saved to '{0}' again after {1} failed saves.", m_FilePath, m_FailedInARow);
  m_SaveError.clear();
  m_FailedInARow = 0;
}

// Bounds may come in either order: 10 and 1 are stored as 1 to 10. The stored value is not changed
// here; GetInt clamps when reading. The revision moves because GetInt may now answer differently.
void SettingComponent::SetIntRange(const std::string& name, int min, int max) {
  m_Revision = NextRevision();
  m_Ranges[name] = {std::min(min, max), std::max(min, max)};
}

// Hands out each problem flag once in the life of the store. If kRestored was taken and
// kSaveFailed comes later, the next call returns kSaveFailed alone; a second restore is not
// reported again.
unsigned SettingComponent::TakeProblems() {
  unsigned fresh = m_Problems & ~m_ProblemsTaken;
  m_ProblemsTaken |= fresh;
  return fresh;
}

bool SettingComponent::HasSetting(const std::string& name) const { return m_Values.count(name) > 0; }

void SettingComponent::RemoveSetting(const std::string& name) {
  m_FromDisk.erase(name);
  if (m_Values.erase(name) > 0) {
    m_Dirty = true;
    m_Revision = NextRevision();
  }
}

void SettingComponent::RemoveAllSettings() {
  if (!m_Values.empty()) {
    m_Dirty = true;
    m_Revision = NextRevision();
  }
  m_Values.clear();
  m_FromDisk.clear();
}

std::vector<std::string> SettingComponent::GetAllSettingNames() const {
  std::vector<std::string> names;
  names.reserve(m_Values.size());
  for (const auto& [name, value] : m_Values) names.push_back(name);
  return names;
}

// Changes the store although it is const, so a getter can mark the store changed. Erasing the name
// from m_FromDisk makes this a single attempt per loaded value: later reads of the wrong type
// return the default without logging again. The returned pointer refers into m_Values, so callers
// copy from it at once.
template <typename T>
const T* SettingComponent::RepairFromBackup(const std::string& name) const {
  // Only a value read from the file can be damaged; one the program set is what it asked for.
  if (!m_FromDisk.erase(name)) return nullptr;
  auto it = m_Backup.find(name);
  if (it != m_Backup.end() && std::holds_alternative<T>(it->second)) {
    Log::Warning("Saved setting '{0}' has a value of the wrong type; the backup copy's value is used.", name);
    m_Values[name] = it->second;
    m_Dirty = true;
    m_Revision = NextRevision();
    m_Problems |= kRestored;
    return std::get_if<T>(&m_Values[name]);
  }
  Log::Error("Saved setting '{0}' has a value of the wrong type and no backup copy holds it; it reads as its "
             "default.",
             name);
  // The mistyped value stays in m_Values, so HasSetting still returns true for the name.
  m_Problems |= kReset;
  return nullptr;
}

template <typename T>
T SettingComponent::GetTyped(const std::string& name, const T& defaultValue) const {
  auto it = m_Values.find(name);
  if (it == m_Values.end()) return defaultValue;
  // There is no conversion between types. A value stored with SetInt and read with GetFloat gives
  // the caller's default, and as the program set it, no repair is tried.
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  const T* repaired = RepairFromBackup<T>(name);
  return repaired ? *repaired : defaultValue;
}

int SettingComponent::ClampInt(const std::string& name, int value) const {
  auto it = m_Ranges.find(name);
  return it == m_Ranges.end() ? value : std::clamp(value, it->second.first, it->second.second);
}

// The shared path of the setters. Storing an equal value changes neither m_Dirty nor the revision,
// so repeated sets cause no writes. The name leaves m_FromDisk even then, because the program has
// now confirmed the value.
void SettingComponent::Put(const std::string& name, Value value) {
  m_FromDisk.erase(name);
  auto it = m_Values.find(name);
  if (it != m_Values.end() && setting_file::SameValue(it->second, value)) return;  // nothing to save
  m_Values[name] = std::move(value);
  m_Dirty = true;
  m_Revision = NextRevision();
}

// The counter is shared by all stores, so two of them never hold the same revision, and a
// remembered number can not match a different store by chance.
uint64_t SettingComponent::NextRevision() {
  static std::atomic<uint64_t> revisions{0};
  return ++revisions;
}

bool SettingComponent::GetBool(const std::string& name, bool defaultValue) const { return GetTyped(name, defaultValue); }
void SettingComponent::SetBool(const std::string& name, bool value) { Put(name, value); }
int SettingComponent::GetInt(const std::string& name, int defaultValue) const {
  // A saved value is kept in its range; the caller's own default is given back as it is.
  if (!HasSetting(name)) return defaultValue;
  auto it = m_Values.find(name);
  // GetTyped is not used here because its result does not tell a stored value, which must be
  // clamped, from the default, which must not.
  const int* v = std::get_if<int>(&it->second);
  if (!v) v = RepairFromBackup<int>(name);
  return v ? ClampInt(name, *v) : defaultValue;
}
// Clamps before storing: with a range of 0 to 10, setting 15 saves 10.
void SettingComponent::SetInt(const std::string& name, int value) { Put(name, ClampInt(name, value)); }
float SettingComponent::GetFloat(const std::string& name, float defaultValue) const {
  return GetTyped(name, defaultValue);
}
void SettingComponent::SetFloat(const std::string& name, float value) { Put(name, value); }
std::string SettingComponent::GetString(const std::string& name, const std::string& defaultValue) const {
  return GetTyped(name, defaultValue);
}
void SettingComponent::SetString(const std::string& name, const std::string& value) { Put(name, value); }

}  // namespace framework
