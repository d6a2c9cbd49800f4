#pragma once
// Additive scene loading. Scenes load one at a time, highest priority first, each over a few frames:
// the file is read (progress 0), parsed (0.5, plus one dependency event per object template it names),
// then built into the world a fixed number of objects a frame (1.0) and reported as loaded. The file
// is read and parsed on the resource component's loader thread from the moment the scene is asked
// for, and waited for when its turn comes first. Objects of a scene carry its asset name as their
// scene name, which is how UnloadScene finds them.
#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/scene/object_loader.h"
#include "framework/base/service_registry.h"
#include "framework/event/game_event_args.h"

namespace framework {

class LoadSceneSuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadSceneSuccessEventArgs>();
  int Id() const override { return EventId; }
  LoadSceneSuccessEventArgs(std::string sceneAssetName, float duration, std::any userData)
      : m_SceneAssetName(std::move(sceneAssetName)), m_Duration(duration), m_UserData(std::move(userData)) {}
  const std::string& SceneAssetName() const { return m_SceneAssetName; }
  float Duration() const { return m_Duration; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_SceneAssetName;
  float m_Duration;
  std::any m_UserData;
};

class LoadSceneFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadSceneFailureEventArgs>();
  int Id() const override { return EventId; }
  LoadSceneFailureEventArgs(std::string sceneAssetName, std::string error, std::any userData)
      : m_SceneAssetName(std::move(sceneAssetName)), m_ErrorMessage(std::move(error)), m_UserData(std::move(userData)) {}
  const std::string& SceneAssetName() const { return m_SceneAssetName; }
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_SceneAssetName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

/// Progress of the scene being loaded, 0..1.
class LoadSceneUpdateEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadSceneUpdateEventArgs>();
  int Id() const override { return EventId; }
  LoadSceneUpdateEventArgs(std::string sceneAssetName, float progress, std::any userData)
      : m_SceneAssetName(std::move(sceneAssetName)), m_Progress(progress), m_UserData(std::move(userData)) {}
  const std::string& SceneAssetName() const { return m_SceneAssetName; }
  float Progress() const { return m_Progress; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_SceneAssetName;
  float m_Progress;
  std::any m_UserData;
};

/// One object template the scene uses (LoadedCount of TotalCount).
class LoadSceneDependencyAssetEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadSceneDependencyAssetEventArgs>();
  int Id() const override { return EventId; }
  LoadSceneDependencyAssetEventArgs(std::string sceneAssetName, std::string dependencyAssetName, int loadedCount,
                                    int totalCount, std::any userData)
      : m_SceneAssetName(std::move(sceneAssetName)),
        m_DependencyAssetName(std::move(dependencyAssetName)),
        m_LoadedCount(loadedCount),
        m_TotalCount(totalCount),
        m_UserData(std::move(userData)) {}
  const std::string& SceneAssetName() const { return m_SceneAssetName; }
  const std::string& DependencyAssetName() const { return m_DependencyAssetName; }
  int LoadedCount() const { return m_LoadedCount; }
  int TotalCount() const { return m_TotalCount; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_SceneAssetName;
  std::string m_DependencyAssetName;
  int m_LoadedCount;
  int m_TotalCount;
  std::any m_UserData;
};

class UnloadSceneSuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<UnloadSceneSuccessEventArgs>();
  int Id() const override { return EventId; }
  UnloadSceneSuccessEventArgs(std::string sceneAssetName, std::any userData)
      : m_SceneAssetName(std::move(sceneAssetName)), m_UserData(std::move(userData)) {}
  const std::string& SceneAssetName() const { return m_SceneAssetName; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_SceneAssetName;
  std::any m_UserData;
};

class UnloadSceneFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<UnloadSceneFailureEventArgs>();
  int Id() const override { return EventId; }
  UnloadSceneFailureEventArgs(std::string sceneAssetName, std::string error, std::any userData)
      : m_SceneAssetName(std::move(sceneAssetName)), m_ErrorMessage(std::move(error)), m_UserData(std::move(userData)) {}
  const std::string& SceneAssetName() const { return m_SceneAssetName; }
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_SceneAssetName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

class SceneComponent : public ServiceComponent {
 public:
  SceneComponent();
  ~SceneComponent() override;

  /// Starts loading a scene file (a content asset name ending in ".scene") next to what is loaded.
  /// Loading a scene that is loaded or loading already fails (event and warning).
  void LoadScene(const std::string& sceneAssetName, int priority = 0, std::any userData = {});
  /// Removes the scene's objects; UnloadSceneSuccess/Failure follow on a later frame.
  void UnloadScene(const std::string& sceneAssetName, std::any userData = {});

  bool SceneIsLoaded(const std::string& sceneAssetName) const;
  bool SceneIsLoading(const std::string& sceneAssetName) const;
  bool SceneIsUnloading(const std::string& sceneAssetName) const;
  /// In load order.
  const std::vector<std::string>& GetLoadedSceneAssetNames() const { return m_Loaded; }
  std::vector<std::string> GetLoadingSceneAssetNames() const;
  std::vector<std::string> GetUnloadingSceneAssetNames() const;
  /// "Assets/GameMain/Scenes/Ground3.scene" -> "Ground3".
  static std::string SceneNameOf(const std::string& sceneAssetName);

  void Update() override;

  /// Objects built a frame (a template's tree counts as one).
  static constexpr int kBuildObjectsPerFrame = 40;

 private:
  enum class Stage { Queued, Reading, Parsed };
  struct Load {
    std::string assetName;
    int priority = 0;
    uint64_t order = 0;
    std::any userData;
    Stage stage = Stage::Queued;
    int64_t frame = 0;  // frame of the last stage change
    double startTime = 0.0;
    std::shared_ptr<const nlohmann::json> document;  // the read asset's own, not a copy
    std::unique_ptr<engine::SceneBuild> build;
  };
  struct Unload {
    std::string assetName;
    std::any userData;
    int64_t frame = 0;
    std::string error;  // empty: success
  };
  void StartNext(int64_t frame);
  void OnRead(const std::shared_ptr<const nlohmann::json>& read);
  void OnReadFailed(const std::string& error);
  void Build();
  void Fail(const Load& load, const std::string& error);
  int64_t FrameNow() const;
  double ClockNow() const;

  std::vector<Load> m_Queue;
  std::unique_ptr<Load> m_Current;
  std::vector<std::string> m_Loaded;
  std::vector<Unload> m_Unloading;
  uint64_t m_NextOrder = 1;
};

}  // namespace framework
