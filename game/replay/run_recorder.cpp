/*
 * Keeps one growing list of the session's frames and, when a recorded run ends, packs a copy of it
 * with the starting save, the poses and the outcome into a replay. The frame hook drives this: at
 * the start of a frame it takes the car's pose for the previous one, finishes the run once the
 * reward is open, then stores the new frame's input. OnRunStart resets the per-run state, and
 * OnRunLeave drops the game pointer the hook reads. A finished run goes to the source when one is
 * set, otherwise to the writer thread.
 */
#include "game/replay/run_recorder.h"

#include <filesystem>
#include <mutex>

#include "engine/core/date_clock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "framework/event/event_component.h"
#include "framework/setting/setting_component.h"
#include "framework/setting/setting_file.h"
#include "game/replay/ghost_car.h"
#include "game/run/car.h"
#include "game/run/entity_data.h"
#include "game/run/game_base.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Log;

namespace {

RunRecorder* g_Current = nullptr;

// Folds the low four bytes of each value into the hash, lowest first, whatever the machine's byte
// order: frame 300 (0x12C) goes in as 0x2C, 0x01, 0, 0. The order of contacts counts, as each step
// multiplies what came before.
uint64_t MixContact(uint64_t h, uint32_t frame, int type) {
  for (uint64_t v : {static_cast<uint64_t>(frame), static_cast<uint64_t>(static_cast<uint32_t>(type))}) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// Worked out once per process, on a thread of its own (it reads every content file): started when
// the recorder is made, as the game boots, and wanted when the first run ends.
std::shared_future<uint64_t> ContentHashOf(const std::string& dir) {
  static std::mutex s_Mutex;
  static std::string s_Dir;
  static std::shared_future<uint64_t> s_Hash;
  std::lock_guard<std::mutex> lock(s_Mutex);
  if (!s_Hash.valid() || s_Dir != dir) {
    s_Dir = dir;
    s_Hash = std::async(std::launch::async, [dir] { return ReplayContentHash(dir); }).share();
  }
  return s_Hash;
}

}  // namespace

// The save the game is about to start from, as the settings store will read it: the file, or its
// backup copy when the file is damaged, or nothing.
static std::string SaveAtStart(const std::string& saveDir) {
  std::string path = saveDir + "/" + framework::SettingComponent::kDefaultFileName;
  for (const std::string& p : {path, path + ".bak"}) {
    std::string text, error;
    framework::setting_file::Values values;
    if (framework::setting_file::ReadFile(p, text, error) == framework::setting_file::ReadStatus::Ok &&
        framework::setting_file::Decode(text, values, error))
      return framework::setting_file::Encode(values);
  }
  return framework::setting_file::Encode({});
}

RunRecorder::RunRecorder(engine::World& world, Options options) : m_World(world), m_Options(std::move(options)) {
  g_Current = this;
  m_Header.settings = SaveAtStart(m_Options.saveDir);
  m_ContentHash = ContentHashOf(m_Options.contentDir);
  engine::Input::SetFrameHook([this](std::vector<engine::InputEvent>& events) { OnFrameInput(events); });
}

RunRecorder::~RunRecorder() {
  // Done first so that failed writes are still logged; the writer's own destructor would finish
  // the writes but drop their failures.
  WaitForWrites();
  StopGhost();
  if (auto* ev = GameEntry::Event()) ev->UnsubscribeAll(this);
  engine::Input::SetFrameHook(nullptr);
  if (g_Current == this) g_Current = nullptr;
}

RunRecorder* RunRecorder::Current() { return g_Current; }

std::string RunRecorder::LastPath() const { return m_Options.saveDir + "/replays/last.qreplay"; }
std::string RunRecorder::BestPath() const { return m_Options.saveDir + "/replays/best.qreplay"; }

int RunRecorder::Setting(const std::string& key, int fallback) const {
  auto* s = GameEntry::Setting();
  return s ? s->GetInt(key, fallback) : fallback;
}

const ReplayFile* RunRecorder::Best() {
  if (!m_BestRead) {
    // Set before the read, so a missing or damaged file is tried only once per recorder.
    m_BestRead = true;
    std::error_code ec;
    if (std::filesystem::exists(BestPath(), ec)) {
      std::string error;
      auto best = std::make_shared<ReplayFile>();
      if (ReplayFile::Read(BestPath(), *best, error)) {
        m_Best = std::move(best);
      } else {
        Log::Error("The best run's replay '{0}' can not be used: {1}. The next best run replaces it.", BestPath(),
                   error);
      }
    }
  }
  return m_Best.get();
}

void RunRecorder::OnFrameInput(std::vector<engine::InputEvent>& events) {
  if (m_Writer)
    for (const std::string& failure : m_Writer->TakeFailures()) Log::Error("{0}", failure);
  if (m_Source) m_Source->OnFrameInput(m_World, events);
  if (!m_SessionStarted) {
    // The first frame: the settings store has read the save; nothing has run yet.
    m_SessionStarted = true;
    m_Header.buildId = ReplayBuildId();
    m_Header.seed = m_Options.seed;
    m_Header.localTime = engine::DateClock::Current().LocalNow().ToString();
    m_Header.screenWidth = engine::Screen::Width();
    m_Header.screenHeight = engine::Screen::Height();
  }
  // Takes one pose per frame, beginning with the frame after the one the run started in. With
  // m_RunStart 10 there are 11 frames at the start; the next call sees 11 > 11 and takes none, the
  // one after sees 12 > 11 and takes the pose of frame 11. A destroyed car repeats its last pose,
  // which keeps poses and frames in step.
  if (m_Recording && m_Game && m_Frames.size() > m_RunStart + 1 + m_Poses.size()) {
    // The frame before this one is over: its pose is the car's now.
    ReplayPose pose = m_Poses.empty() ? ReplayPose{} : m_Poses.back();
    if (Car* car = m_Game->MyCar(); car && !car->IsDestroyed())
      pose = ReplayPose{car->GetTransform().Position(), car->GetTransform().Rotation()};
    m_Poses.push_back(pose);
    // Checked before the new frame is stored, so the replay ends with the frame in which the
    // reward opened, and before the length limit, so a run ending right at it is still kept.
    if (m_Game->RewardOpened()) Finish();
  }
  if (m_SessionTooLong) return;
  if (m_Frames.size() >= ReplayFile::kMaxFrames) {
    Log::Warning("The session is longer than a replay can hold; its later runs are not recorded.");
    m_SessionTooLong = true;
    m_Recording = false;
    return;
  }
  ReplayFrame f;
  f.realSeconds = m_World.GetTime().unscaledDeltaTime;
  f.events = events;
  if (f.events.size() > ReplayFile::kMaxEventsPerFrame) f.events.resize(ReplayFile::kMaxEventsPerFrame);
  m_Frames.push_back(std::move(f));
}

void RunRecorder::OnRunStart(GameBase& game, float chooseZXAngle) {
  StopGhost();
  m_Game = &game;
  m_Recording = !m_SessionTooLong && !m_Frames.empty();
  m_RunStart = static_cast<uint32_t>(FrameIndex());
  m_Angle = chooseZXAngle;
  m_Poses.clear();
  m_Outcome = ReplayOutcome{};
  m_MoneyAtStart = Setting(Constant::Setting::GameMoney, 0);
  m_DiamondsAtStart = Setting(Constant::Setting::GameDiamond, 0);
  if (auto* ev = GameEntry::Event()) {
    // Drops a subscription from a run that did not end through OnRunLeave, so no contact is
    // counted twice.
    ev->UnsubscribeAll(this);
    ev->Subscribe(
        PropEventArgs::EventId, [this](engine::Component* s, const framework::GameEventArgs& e) { OnProp(s, e); },
        this);
  }
  if (m_Source) m_Source->OnRunStarted();
}

void RunRecorder::OnRunInitialized(GameBase& game) {
  if (m_Source || !m_Options.ghost || Setting(GhostSetting, 1) == 0) return;
  if (const ReplayFile* best = Best(); best && !best->poses.empty())
    m_Ghost = GhostCar::Create(m_World, *best, game);
}

void RunRecorder::OnProp(engine::Component*, const framework::GameEventArgs& e) {
  const auto* ne = dynamic_cast<const PropEventArgs*>(&e);
  if (!m_Recording || !ne || !ne->propData()) return;
  m_Outcome.contacts += 1;
  // The pose count serves as the frame number: a contact during the frame whose pose will be
  // m_Poses[5] is mixed in as 5, since that pose is taken only when the next frame starts.
  m_Outcome.contactHash =
      MixContact(m_Outcome.contactHash, static_cast<uint32_t>(m_Poses.size()), ne->propData()->TypeId());
}

void RunRecorder::Finish() {
  m_Recording = false;
  Car* car = m_Game ? m_Game->MyCar() : nullptr;
  ReplayOutcome& o = m_Outcome;
  float z = car ? car->GetTransform().Position().z : 0.0f;
  // 2147483647.0f rounds to 2147483648, so >= catches the first float too big for an int, where
  // the cast would be undefined. Fractions are cut toward zero: 812.9 gives 812.
  o.distance = z >= 2147483647.0f ? 2147483647 : (z <= -2147483648.0f ? -2147483647 - 1 : static_cast<int>(z));
  o.reward = m_Game ? m_Game->RunReward() : 0;
  o.coins = Setting(Constant::Setting::GameMoney, 0) - m_MoneyAtStart;
  o.diamonds = Setting(Constant::Setting::GameDiamond, 0) - m_DiamondsAtStart;
  auto last = std::make_shared<ReplayFile>(m_Header);
  // Blocks here if the hashing thread is still reading; once it is done, later runs get the value
  // at once.
  if (last->contentHash == 0) last->contentHash = m_ContentHash.get();
  // All frames since the session began, not just the run's: playback starts from the save, and
  // m_RunStart marks where the run begins.
  last->frames.assign(m_Frames.begin(), m_Frames.end());
  last->runStartFrame = m_RunStart;
  last->angle = m_Angle;
  last->poses = m_Poses;
  last->outcome = o;
  m_Last = std::move(last);
  if (m_Source) {
    m_Source->OnRunFinished(*m_Last);
    return;
  }
  if (!m_Options.writeFiles) return;
  if (!m_Writer) m_Writer = std::make_unique<ReplayWriter>();
  m_Writer->Write(LastPath(), m_Last, "The run's replay can not be written to '" + LastPath() + "': ");
  const ReplayFile* best = Best();
  // A tie keeps the older best: after 812 m, another 812 changes nothing and 813 replaces it.
  // m_Best is switched at once, without waiting for the disk.
  if (!best || best->outcome.distance < o.distance) {
    m_Writer->Write(BestPath(), m_Last, "The best run's replay can not be written to '" + BestPath() + "': ");
    m_Best = m_Last;
    Log::Info("The run of {0} m is the best one recorded; its replay is '{1}'.", o.distance, BestPath());
  }
}

void RunRecorder::WaitForWrites() {
  if (!m_Writer) return;
  m_Writer->Wait();
  for (const std::string& failure : m_Writer->TakeFailures()) Log::Error("{0}", failure);
}

void RunRecorder::StopGhost() {
  if (m_Ghost) GhostCar::Remove(m_World, m_Ghost);
  m_Ghost = nullptr;
}

void RunRecorder::OnRunLeave() {
  // Finish has already cleared the flag for a completed run, so that one logs nothing here.
  if (m_Recording) Log::Info("The run was left before its end; it is not recorded.");
  m_Recording = false;
  m_Game = nullptr;
  StopGhost();
  if (auto* ev = GameEntry::Event()) ev->UnsubscribeAll(this);
}

bool RunRecorder::SaveLastRunAs(const std::string& path, std::string& error) const {
  if (!m_Last) {
    error = "no run has finished since the game started";
    return false;
  }
  // Written on the calling thread, not through the queue, so the caller gets the result and the
  // reason directly.
  return m_Last->Write(path, error);
}

}  // namespace Quellar
