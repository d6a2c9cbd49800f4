/*
 * Plays a recorded session through the game's own frame loop and checks that the run comes out
 * exactly the same. Prepare comes first, as it sets the options, save folder and date the game
 * starts with; Install then hooks a player into the app. BeforeFrame must precede OnFrameInput in
 * a frame: both index the recording with m_Frame, and the second moves it on. OnRunStarted and
 * OnRunFinished bracket the checked run. m_Result leaves Playing only once, so the first verdict
 * stands.
 */
#include "game/replay/replay_player.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <variant>

#include "engine/core/date_clock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/window_backend.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "framework/setting/setting_file.h"
#include "framework/ui/ui_component.h"
#include "framework/ui/ui_form.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"

namespace Quellar {

using engine::Log;

namespace {

// How long a replayed run may go on past the recording's end before it counts as not ending.
constexpr int kMaxExtraFrames = 60 * 30;

std::string PoseText(const ReplayPose& p) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%.4f, %.4f, %.4f)", static_cast<double>(p.position.x),
                static_cast<double>(p.position.y), static_cast<double>(p.position.z));
  return buf;
}

}  // namespace

bool ReplayPlayer::SameBuild(const ReplayFile& replay, const std::string& contentDir, std::string& error) {
  std::string build = ReplayBuildId();
  uint64_t content = ReplayContentHash(contentDir);
  if (replay.buildId != build) {
    error = "it was made by another build ('" + replay.buildId + "'; this game is '" + build +
            "') and would not play the same";
    return false;
  }
  if (replay.contentHash != content) {
    error = "it was made with other content or configuration (content hash " + std::to_string(replay.contentHash) +
            "; this game's is " + std::to_string(content) + ") and would not play the same";
    return false;
  }
  return true;
}

bool ReplayPlayer::WriteSave(const ReplayFile& replay, const std::string& saveDir, std::string& error) {
  std::string path = saveDir + "/" + framework::SettingComponent::kDefaultFileName;
  return framework::setting_file::EnsureFolder(path, error) &&
         framework::setting_file::WriteDurably(path, path + ".tmp", {}, replay.settings, error);
}

// Everything that can fail comes before the first change to the options or the clock, so a false
// return leaves both as they were. `replay` may be filled by then.
bool ReplayPlayer::Prepare(const std::string& path, GameOptions& options, ReplayFile& replay, std::string& error) {
  if (!ReplayFile::Read(path, replay, error)) return false;
  if (!SameBuild(replay, options.contentDir, error)) return false;
  auto local = engine::LocalDateTime::Parse(replay.localTime);
  if (!local) {
    error = "its start time '" + replay.localTime + "' is not a date";
    return false;
  }
  // The player's own saves are never touched: the session plays on a save folder of its own.
  std::string dir = (std::filesystem::temp_directory_path() / "quellar-replay-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here on dir is the name of the real folder.
  if (!::mkdtemp(dir.data())) {
    error = "no temporary save folder can be made";
    return false;
  }
  if (!WriteSave(replay, dir, error)) return false;
  engine::DateClock::SetCurrent(std::make_shared<engine::PinnedDateClock>(*local));
  options.saveDir = dir;
  options.seed = replay.seed != 0 ? replay.seed : 1;
  options.windowWidth = replay.screenWidth;
  options.windowHeight = replay.screenHeight;
  options.fixedFrames = true;
  options.autoplay = false;
  options.frames = -1;
  return true;
}

ReplayPlayer::ReplayPlayer(ReplayFile replay) : m_Replay(std::move(replay)) {}

ReplayPlayer::~ReplayPlayer() {
  // The recorder was given a plain pointer in Install, which would dangle once this object is
  // gone.
  if (RunRecorder* r = RunRecorder::Current()) r->SetSource(nullptr);
}

std::shared_ptr<ReplayPlayer> ReplayPlayer::Install(GameApp& app, ReplayFile replay) {
  std::shared_ptr<ReplayPlayer> player(new ReplayPlayer(std::move(replay)));
  RunRecorder* recorder = app.Recorder();
  if (!recorder) {
    // The caller gets a player even here, already failed, so that Report can tell it why.
    player->Fail("the game records no runs");
    return player;
  }
  recorder->SetSource(player.get());
  // The callback holds only a weak pointer: it does not keep the player alive, and does nothing
  // once the owner has let it go.
  std::weak_ptr<ReplayPlayer> weak = player;
  app.SetBeforeFrame([weak](GameApp& a) {
    if (auto p = weak.lock()) p->BeforeFrame(a);
  });
  return player;
}

void ReplayPlayer::Fail(std::string why) {
  if (m_Result != Result::Playing) return;
  m_Result = Result::Failed;
  m_Why = std::move(why);
  Log::Error("The replay can not be played: {0}", m_Why);
}

void ReplayPlayer::Drift(std::string why) {
  if (m_Result != Result::Playing) return;
  m_Result = Result::Drift;
  m_Why = std::move(why);
  // The first differing pose is added to the reason because it lies closer to the cause than the
  // final numbers do.
  if (m_DriftFrame >= 0) m_Why += "; " + m_DriftText;
  Log::Error("The replay does not match its recording: {0}.", m_Why);
}

void ReplayPlayer::BeforeFrame(GameApp& app) {
  if (Finished()) return;
  if (m_Frame < m_Replay.frames.size()) {
    app.SetFrameSeconds(m_Replay.frames[m_Frame].realSeconds);
  } else {
    // Past the recording's end the game goes on without input at a steady step, for up to 1800
    // frames. A run that lasts a little too long can thus still end and be compared by its
    // outcome.
    app.SetFrameSeconds(1.0 / 60.0);
    if (++m_ExtraFrames > kMaxExtraFrames)
      Drift(m_InRun ? "the run did not end where its recording did" : "the recorded run never started");
  }
  if (m_InRun)
    if (RunRecorder* r = RunRecorder::Current()) ComparePoses(r->RunPoses());
}

void ReplayPlayer::OnFrameInput(engine::World&, std::vector<engine::InputEvent>& events) {
  // Live input (a mouse over the window) plays no part in a replay; F only changes how fast it is shown.
  for (const engine::InputEvent& e : events) {
    if (e.type != engine::InputEvent::Type::KeyDown || e.key != engine::KeyCode::F) continue;
    m_FastForward = !m_FastForward;
    if (m_FastForward) Log::Info("Fast-forward: {0} frames per frame shown (F again for normal speed).", kFastForward);
    else Log::Info("Fast-forward off.");
  }
  // Cleared before the early return, so live input stays out after the recording has run out as
  // well.
  events.clear();
  if (Finished() || m_Frame >= m_Replay.frames.size()) return;
  events = m_Replay.frames[m_Frame++].events;
}

bool ReplayPlayer::ShowFrame(GameApp& app) {
  auto* window = app.World().GetSystem<engine::WindowBackend>();
  const int frames = m_FastForward ? kFastForward : 1;
  bool running = true;
  // With fast-forward only the last frame of the batch is drawn, unless the replay is already
  // over. The loop stops at the verdict, so no more frames are rushed through after it.
  for (int i = 0; i < frames && running; ++i) {
    // The frames are the same with or without fast-forward; only whether they are drawn differs.
    if (window) window->SetPresenting(i + 1 == frames || Finished());
    running = app.Frame();
    if (Finished()) break;
  }
  // The loop can break off on a frame that was not drawn; without this, later frames could stay
  // hidden.
  if (window) window->SetPresenting(true);
  return running;
}

void ReplayPlayer::OnRunStarted() {
  // Earlier runs of the session play along unchecked; the recorded one starts in its frame.
  RunRecorder* r = RunRecorder::Current();
  if (!r || Finished()) return;
  size_t frame = r->FrameIndex();
  // If the recorded run starts in frame 500, a run started in frame 120 is ignored, one in 500 is
  // checked, and one in 510 is a drift, because the recorded start has passed without a run.
  if (frame < m_Replay.runStartFrame) return;
  if (frame > m_Replay.runStartFrame) return Drift("the run started in frame " + std::to_string(frame) +
                                                   ", the recorded one in frame " +
                                                   std::to_string(m_Replay.runStartFrame));
  m_InRun = true;
  m_Compared = 0;
}

// Resumes at m_Compared, so calling it each frame with the growing list looks at each pose once.
// The comparison is exact, with no tolerance. It stops for good at the first difference but leaves
// m_Result alone: the run plays to its end, and OnRunFinished gives the verdict with the outcome
// in it.
void ReplayPlayer::ComparePoses(const std::vector<ReplayPose>& poses) {
  for (; m_Compared < poses.size() && m_Compared < m_Replay.poses.size(); ++m_Compared) {
    if (m_DriftFrame >= 0) break;
    const ReplayPose& live = poses[m_Compared];
    const ReplayPose& rec = m_Replay.poses[m_Compared];
    if (live == rec) continue;
    // Counted from 1, so the first pose is the run's frame 1.
    m_DriftFrame = static_cast<int>(m_Compared) + 1;
    m_DriftText = "the run's frame " + std::to_string(m_DriftFrame) + " puts the car at " + PoseText(live) +
                  ", the recording at " + PoseText(rec);
    Log::Error("The replay drifts from its recording: {0}.", m_DriftText);
  }
}

void ReplayPlayer::OnRunFinished(const ReplayFile& run) {
  if (Finished() || !m_InRun) return;
  // BeforeFrame compares only what earlier frames left, so poses added since then are still
  // unchecked here.
  ComparePoses(run.poses);
  m_Outcome = run.outcome;
  // The size test catches a run that agrees as far as both lists go but is shorter or longer,
  // which ComparePoses does not notice.
  bool same = m_DriftFrame < 0 && run.poses.size() == m_Replay.poses.size() && run.outcome == m_Replay.outcome;
  if (!same) {
    std::ostringstream os;
    os << "it gave " << run.outcome.ToString() << " in " << run.poses.size() << " frames; the recording "
       << m_Replay.outcome.ToString() << " in " << m_Replay.poses.size() << " frames";
    return Drift(os.str());
  }
  m_Result = Result::Match;
  Log::Info("The replay matches its recording: {0} in {1} frames.", run.outcome.ToString(), run.poses.size());
}

std::string ReplayPlayer::Report() const {
  switch (m_Result) {
    case Result::Match:
      return "Replay matches its recording: " + m_Outcome.ToString() + ", " + std::to_string(m_Replay.poses.size()) +
             " frames of the run.";
    case Result::Drift: return "Replay does NOT match its recording: " + m_Why + ".";
    case Result::Failed: return "Replay can not be played: " + m_Why + ".";
    case Result::Playing: break;
  }
  // m_Frame counts the frames of input handed out, so this shows progress through the whole
  // session and not only the run.
  return "Replay still playing (frame " + std::to_string(m_Frame) + " of " + std::to_string(m_Replay.frames.size()) +
         ").";
}

}  // namespace Quellar
