#pragma once
// The saved-settings store: typed values under string keys, kept on disk across launches.
// A save writes a temporary file, flushes it and renames it over the old one, so a crash at any
// moment leaves either the old or the new file, never a torn one. In the game the write happens on a
// thread of its own (SettingWriter), so a save costs the frame only a copy of the values.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/base/service_registry.h"

namespace framework {

class SettingWriter;

class SettingComponent : public ServiceComponent {
 public:
  using Value = std::variant<bool, int, float, std::string>;

  /// What the player should be told about their saved progress (bits of TakeProblems()).
  enum Problem : unsigned {
    kRestored = 1,    ///< a damaged file or value was replaced by the backup copy's
    kReset = 2,       ///< saved values were lost: both copies damaged, or a damaged value with no backup
    kSaveFailed = 4,  ///< a save could not be written (read-only folder, full disk, ...)
  };

  SettingComponent();
  ~SettingComponent() override;

  /// File the store reads and saves ("" keeps it in memory only).
  void SetFilePath(std::string path);
  const std::string& FilePath() const { return m_FilePath; }
  /// Reads the file (or its last good copy). Returns false when nothing valid was found.
  bool Load();
  /// Writes every value durably, when anything changed since the last save. Writing in the background,
  /// it hands a copy to the writer thread and returns true at once (a failure is logged when the writer
  /// reports it, and the next save tries again); otherwise it writes now and returns false (logged) on
  /// failure. The old file stays whenever a write fails.
  bool Save();
  /// Saves what changed and waits until it is on disk. False when the last write failed.
  bool Flush();
  /// Off the main thread (the game's store, set from its scene) or at once (the default).
  void SetWriteInBackground(bool background);
  bool WritesInBackground() const { return m_Background; }
  /// Takes in what the writer thread finished (every frame; a program without a world calls it itself).
  void PollWriter();
  /// Saves asked of the writer so far, and the newest of them that is durable on disk (a later one
  /// includes everything an earlier one held).
  uint64_t SaveRequests() const { return m_Requests; }
  uint64_t CompletedSaves() const { return m_Completed; }
  /// The writer thread is writing, or has a save waiting.
  bool WriterBusy() const;

  /// Keeps the int under `name` inside [min, max] wherever it is read or written.
  void SetIntRange(const std::string& name, int min, int max);
  /// Problems not taken before, as Problem bits; each kind is returned once per launch.
  unsigned TakeProblems();

  bool HasSetting(const std::string& name) const;
  void RemoveSetting(const std::string& name);
  void RemoveAllSettings();
  int Count() const { return static_cast<int>(m_Values.size()); }
  std::vector<std::string> GetAllSettingNames() const;
  /// Every value as it stands (a replay records the save a run starts from).
  const std::map<std::string, Value>& AllValues() const { return m_Values; }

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
  /// Changes whenever a read may give back something else (a value set, removed, loaded or repaired, a
  /// range set); no two stores share a value. A reader can keep what it read while this stays the same.
  uint64_t Revision() const { return m_Revision; }
  /// The last Load found the file damaged or missing and used the backup copy.
  bool LoadedFromBackup() const { return m_LoadedFromBackup; }

  /// Registers, then reads the file when one is set.
  void Awake() override;
  /// Unsaved changes are written when the game quits or the store goes away.
  void OnApplicationSave() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;
  void Update() override;

 private:
  enum class Source { Valid, Missing, Damaged };
  Source ReadStore(const std::string& path, std::map<std::string, Value>& out, bool quiet = false);
  template <typename T>
  T GetTyped(const std::string& name, const T& defaultValue) const;
  template <typename T>
  const T* RepairFromBackup(const std::string& name) const;
  int ClampInt(const std::string& name, int value) const;
  void Put(const std::string& name, Value value);
  static uint64_t NextRevision();
  void SaveFailed(const std::string& error);
  void SaveSucceeded();

  // Reads may repair a loaded value of the wrong type from the backup copy, hence mutable.
  mutable std::map<std::string, Value> m_Values;
  mutable bool m_Dirty = false;
  mutable uint64_t m_Revision = NextRevision();
  mutable unsigned m_Problems = 0;
  /// Keys whose value came from the file and was not replaced since: the ones a read may repair.
  mutable std::set<std::string> m_FromDisk;
  /// The backup copy's values, read at load when the main file was good.
  std::map<std::string, Value> m_Backup;
  std::map<std::string, std::pair<int, int>> m_Ranges;
  std::string m_FilePath;
  bool m_LoadedFromBackup = false;
  bool m_Background = false;
  /// What the file held at load (the writer skips writing the same again); empty when unknown.
  bool m_OnDiskKnown = false;
  std::map<std::string, Value> m_OnDisk;
  std::unique_ptr<SettingWriter> m_Writer;
  uint64_t m_Requests = 0;
  uint64_t m_Completed = 0;
  uint64_t m_WriterBase = 0;  ///< m_Requests when the writer was made (its requests count from 1)
  /// The error of the failing saves in a row ("" while saves succeed), logged once.
  std::string m_SaveError;
  int m_FailedInARow = 0;
  unsigned m_ProblemsTaken = 0;
};

}  // namespace framework
