#pragma once
// Records every run as a replay (replay_file.h): the session up to the run's end (the save the game
// started from, the seed, the date, each frame's input and length), with the car's pose after each
// frame of the run and the run's outcome. The last run's replay is written to "replays/last.qreplay" in the save folder and
// the furthest run's to "replays/best.qreplay"; the best one drives the ghost car of later runs.
// The main procedure tells it when a run starts and is left; it reads the input of every frame
// through the input layer's frame hook.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/replay/replay_file.h"
#include "game/replay/replay_writer.h"

namespace engine {
class Component;
class World;
}  // namespace engine
namespace framework {
class GameEventArgs;
}

namespace Quellar {

class GameBase;
class GhostCar;

class RunRecorder {
 public:
  struct Options {
    std::string saveDir;
    std::string contentDir;
    uint64_t seed = 0;
    /// Write the replays to the save folder (a replay being played writes none).
    bool writeFiles = true;
    /// Show the best run's ghost in runs (also subject to the saved setting).
    bool ghost = true;
  };

  /// A replay being played: it supplies each frame's input and hears how the run goes.
  class Source {
   public:
    virtual ~Source() = default;
    /// At the start of every frame, before the recorder reads them: replace `events`.
    virtual void OnFrameInput(engine::World& world, std::vector<engine::InputEvent>& events) = 0;
    /// The run has started (inside its first frame).
    virtual void OnRunStarted() = 0;
    /// The run is over: `run` is what this game recorded of it.
    virtual void OnRunFinished(const ReplayFile& run) = 0;
  };

  /// The saved setting that turns the ghost car off (0) or on (1, the default).
  static constexpr const char* GhostSetting = "GhostCar";

  RunRecorder(engine::World& world, Options options);
  ~RunRecorder();
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  /// The recorder of the running game, or null.
  static RunRecorder* Current();

  // From the main procedure.
  /// Before the run controller sets the run up.
  void OnRunStart(GameBase& game, float chooseZXAngle);
  /// After the set-up.
  void OnRunInitialized(GameBase& game);
  /// The run is torn down (finished or not).
  void OnRunLeave();

  void SetSource(Source* source) { m_Source = source; }
  bool Recording() const { return m_Recording; }
  /// The car's poses of the run being recorded, so far.
  const std::vector<ReplayPose>& RunPoses() const { return m_Poses; }
  /// The frame of the session being run (0 is the first).
  size_t FrameIndex() const { return m_Frames.empty() ? 0 : m_Frames.size() - 1; }
  /// The last finished run, if any in this session.
  const ReplayFile* LastRun() const { return m_Last.get(); }
  /// The furthest run's replay (read from the save folder once), if there is one.
  const ReplayFile* Best();
  GhostCar* Ghost() const { return m_Ghost; }

  std::string LastPath() const;
  std::string BestPath() const;
  /// The replays of finished runs are written on a thread of their own: blocks until they are on disk.
  void WaitForWrites();
  /// Writes the last finished run's replay to `path` (the debug console's bug-report copy).
  bool SaveLastRunAs(const std::string& path, std::string& error) const;

 private:
  void OnFrameInput(std::vector<engine::InputEvent>& events);
  void OnProp(engine::Component* sender, const framework::GameEventArgs& e);
  void Finish();
  void StopGhost();
  int Setting(const std::string& key, int fallback) const;

  engine::World& m_World;
  Options m_Options;
  Source* m_Source = nullptr;
  GameBase* m_Game = nullptr;
  bool m_Recording = false;
  ReplayFile m_Header;  // what the session started from
  bool m_SessionStarted = false;
  bool m_SessionTooLong = false;
  std::vector<ReplayFrame> m_Frames;
  uint32_t m_RunStart = 0;
  float m_Angle = 0.0f;
  std::vector<ReplayPose> m_Poses;
  ReplayOutcome m_Outcome;
  // The last and the best run, the same object when the last was the best (and the one the writer
  // thread writes): a replay holds every frame of the session so far.
  std::shared_ptr<const ReplayFile> m_Last;
  std::shared_ptr<const ReplayFile> m_Best;
  bool m_BestRead = false;
  int m_MoneyAtStart = 0;
  int m_DiamondsAtStart = 0;
  GhostCar* m_Ghost = nullptr;
  std::shared_future<uint64_t> m_ContentHash;  // worked out on a thread while the game boots
  std::unique_ptr<ReplayWriter> m_Writer;      // made at the first write
};

}  // namespace Quellar
