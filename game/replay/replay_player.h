#pragma once
// Plays a recorded session again and checks its run: boots the game on a fresh save folder holding
// the save the session started from, with its seed, date and screen, feeds each frame its recorded
// input and length, and compares the car's pose after every frame of the run and the run's outcome
// with the recording.
//
//   GameOptions options = ...;  ReplayFile replay;  std::string error;
//   if (!ReplayPlayer::Prepare(path, options, replay, error)) ...;   // before the app boots
//   GameApp app(options);  app.Boot();
//   auto player = ReplayPlayer::Install(app, std::move(replay));
//   while (!player->Finished() && player->ShowFrame(app)) {}
//   player->Report();
//
// F (a key of the window) switches fast-forward on and off: four recorded frames per frame shown,
// each stepped exactly as without it, only three of them not drawn.
#include <memory>
#include <string>

#include "game/replay/replay_file.h"
#include "game/replay/run_recorder.h"

namespace Quellar {

class GameApp;
struct GameOptions;

class ReplayPlayer final : public RunRecorder::Source {
 public:
  enum class Result { Playing, Match, Drift, Failed };

  /// Reads the replay and sets `options` up to play it (a new temporary save folder holding its
  /// save, the seed, the window size, the stepped clock; the date clock is pinned to the session's).
  /// False with `error` when the file can not be played here, a replay of another build or content
  /// included.
  static bool Prepare(const std::string& path, GameOptions& options, ReplayFile& replay, std::string& error);
  /// Checks that the replay was made by this build with this content; false with `error` when not.
  static bool SameBuild(const ReplayFile& replay, const std::string& contentDir, std::string& error);
  /// Writes the replay's save into `saveDir` (as the settings file the game reads at start).
  static bool WriteSave(const ReplayFile& replay, const std::string& saveDir, std::string& error);

  /// Hooks the player into the app's frames and its recorder (right after Boot).
  static std::shared_ptr<ReplayPlayer> Install(GameApp& app, ReplayFile replay);
  ~ReplayPlayer() override;

  /// Recorded frames played per frame shown while fast-forwarding.
  static constexpr int kFastForward = 4;

  /// Plays the frames of one shown frame (one, or kFastForward while fast-forwarding, only the last
  /// of them drawn). False once the game quits.
  bool ShowFrame(GameApp& app);
  bool FastForward() const { return m_FastForward; }

  bool Finished() const { return m_Result != Result::Playing; }
  Result GetResult() const { return m_Result; }
  /// What this game's run gave (valid once finished with Match or Drift).
  const ReplayOutcome& Outcome() const { return m_Outcome; }
  const ReplayFile& Recorded() const { return m_Replay; }
  /// The first frame of the run whose pose differs from the recording (1 is the first); -1 when none.
  int FirstDriftFrame() const { return m_DriftFrame; }
  /// One line: matches or not, and how.
  std::string Report() const;

  void OnFrameInput(engine::World& world, std::vector<engine::InputEvent>& events) override;
  void OnRunStarted() override;
  void OnRunFinished(const ReplayFile& run) override;

 private:
  explicit ReplayPlayer(ReplayFile replay);
  void BeforeFrame(GameApp& app);
  void Fail(std::string why);
  void ComparePoses(const std::vector<ReplayPose>& poses);
  void Drift(std::string why);

  ReplayFile m_Replay;
  Result m_Result = Result::Playing;
  std::string m_Why;
  ReplayOutcome m_Outcome;
  size_t m_Frame = 0;      // recorded frames fed so far
  bool m_InRun = false;    // the recorded run is under way
  size_t m_Compared = 0;   // poses compared so far
  int m_DriftFrame = -1;
  std::string m_DriftText;
  int m_ExtraFrames = 0;   // frames played past the recording's end
  bool m_FastForward = false;
};

}  // namespace Quellar
