#pragma once
// Content assets by name ("Assets/GameMain/DataTables/Car.txt"), read from the content folder.
// Loads are asynchronous: LoadAsset returns at once and the callback runs in the component's Update
// of a later frame, highest priority first, so headless runs see the same order every time.
//
//   resource->LoadAsset(name, priority, {
//       [](const std::string& name, const framework::AssetPtr& asset, float duration, const std::any& ud) {...},
//       [](const std::string& name, framework::LoadResourceStatus st, const std::string& error, const std::any& ud) {...}},
//     userData);
//
// Asset kinds follow the file extension: .txt .xml .csv are text, .json .object .scene .anim .controller
// are parsed JSON, anything else (fonts, sounds, images) binary bytes.
#include <any>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "framework/base/service_registry.h"
#include "framework/event/game_event_args.h"

namespace framework {

enum class AssetType { Text, Json, Binary };

enum class LoadResourceStatus {
  Success,
  NotExist,    ///< no such file, or an invalid name
  NotReady,    ///< the file could not be read
  AssetError,  ///< the file was read but its content is malformed
};
const char* LoadResourceStatusName(LoadResourceStatus status);

class Asset {
 public:
  Asset(std::string name, std::string fullPath, AssetType type, std::string bytes, nlohmann::json json = {});

  const std::string& Name() const { return m_Name; }
  /// Where it was read from.
  const std::string& FullPath() const { return m_FullPath; }
  AssetType Type() const { return m_Type; }
  /// The file's bytes as read (the text of a text asset).
  const std::string& Text() const { return m_Bytes; }
  std::vector<uint8_t> Bytes() const { return {m_Bytes.begin(), m_Bytes.end()}; }
  size_t Size() const { return m_Bytes.size(); }
  /// Parsed document of a JSON asset; null for the other kinds.
  const nlohmann::json& Json() const { return m_Json; }

 private:
  std::string m_Name;
  std::string m_FullPath;
  AssetType m_Type;
  std::string m_Bytes;
  nlohmann::json m_Json;
};
using AssetPtr = std::shared_ptr<const Asset>;

struct LoadAssetCallbacks {
  using Success =
      std::function<void(const std::string& assetName, const AssetPtr& asset, float duration, const std::any& userData)>;
  using Failure = std::function<void(const std::string& assetName, LoadResourceStatus status,
                                     const std::string& errorMessage, const std::any& userData)>;
  Success success;
  Failure failure;
};

/// Raised once InitResources has completed.
class ResourceInitCompleteEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<ResourceInitCompleteEventArgs>();
  int Id() const override { return EventId; }
};

class ResourceComponent : public ServiceComponent {
 public:
  ResourceComponent();
  ~ResourceComponent() override;

  /// Prepares the content folder; `callback` runs (and ResourceInitCompleteEventArgs is raised) on a later frame.
  void InitResources(std::function<void()> callback = {});
  bool ResourceInitialized() const { return m_Initialized; }

  /// Variant of localized resources ("en-us", "zh-cn").
  const std::string& CurrentVariant() const { return m_Variant; }
  void SetCurrentVariant(const std::string& variant);

  void LoadAsset(const std::string& assetName, int priority, LoadAssetCallbacks callbacks, std::any userData = {});
  void LoadAsset(const std::string& assetName, LoadAssetCallbacks callbacks, std::any userData = {}) {
    LoadAsset(assetName, 0, std::move(callbacks), std::move(userData));
  }
  /// Starts reading (and parsing) the asset on the loader thread, for a load of it asked for now or
  /// soon: the next one that comes due takes that result, and waits for it if it is not done yet.
  /// Callbacks still run in Update, on the frame they would without it.
  void ReadAhead(const std::string& assetName);
  /// Whether the asset's file exists (and the name is valid).
  bool HasAsset(const std::string& assetName) const;
  /// Full path of an asset in the content folder.
  static std::string AssetPath(const std::string& assetName);
  /// Relative, '/'-separated, no ".." segment, no backslash or control character.
  static bool IsValidAssetName(const std::string& assetName);
  static AssetType AssetTypeOf(const std::string& assetName);

  /// Loads waiting for a later frame.
  int LoadingAssetCount() const { return static_cast<int>(m_Requests.size()); }
  /// Files read so far (cached or merged loads do not read).
  int64_t FileReadCount() const { return m_FileReads; }
  /// At most this many loads finish per frame; 0 = all that are due.
  void SetLoadsPerFrame(int count) { m_LoadsPerFrame = count < 0 ? 0 : count; }

  void Deserialize(const nlohmann::json& data) override;
  void Update() override;

 private:
  struct Request {
    std::string assetName;
    int priority = 0;
    int64_t frame = 0;
    uint64_t order = 0;
    double startTime = 0.0;
    LoadAssetCallbacks callbacks;
    std::any userData;
  };
  struct Result {
    AssetPtr asset;
    LoadResourceStatus status = LoadResourceStatus::Success;
    std::string error;
    bool fileRead = false;  ///< the file was opened (counted in FileReadCount)
  };
  /// Reads and parses a file; touches nothing of the component (the loader thread calls it too).
  static Result ReadFile(const std::string& assetName, const std::string& path);
  Result Read(const std::string& assetName);
  class Loader;
  int64_t FrameNow() const;
  double ClockNow() const;

  std::string m_Variant;
  bool m_Initialized = false;
  bool m_InitPending = false;
  int64_t m_InitFrame = 0;
  std::vector<std::function<void()>> m_InitCallbacks;
  std::vector<Request> m_Requests;
  uint64_t m_NextOrder = 1;
  int64_t m_FileReads = 0;
  int m_LoadsPerFrame = 0;
  std::unique_ptr<Loader> m_Loader;
  std::vector<std::pair<std::string, std::shared_future<Result>>> m_ReadAhead;  ///< by asset, oldest first
};

}  // namespace framework
