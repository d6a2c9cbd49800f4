// Replays through the real game, headless: recorded runs of every kind play again to the same
// frame-by-frame path, distance, money and prop contacts; a changed configuration is reported; a
// replay left in tests/replays is a regression test of its own; the best run's ghost follows it.
#include <ostream>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "framework/setting/setting_component.h"
#include "game/replay/ghost_car.h"
#include "game/replay/replay_debugger_window.h"
#include "game/replay/replay_player.h"
#include "game/replay/run_recorder.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/shell/constant.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
#include "engine/input/input.h"
#include "engine/ui/toggle.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::ContentCopy;
using Quellar::testing::Scenario;
using Quellar::testing::ScenarioOptions;
using Keys = Quellar::Constant::Setting;

namespace {

GameBase* Running() {
  auto* p = GameEntry::Procedure();
  auto* main = p ? dynamic_cast<ProcedureMain*>(p->CurrentProcedure()) : nullptr;
  return main ? main->CurrentGame() : nullptr;
}

/// What a run did that makes it the kind of run a case asks for.
struct Seen {
  bool perfect = false;
  int boosts = 0;      // speed pads driven over
  int smashed = 0;     // obstacle cars broken
  int airFrames = 0;   // frames in the air after the kick
  int skill = 0;
};

struct RunCase {
  const char* name;
  const char* profile;
  uint64_t seed;
  std::map<std::string, int> save;  // saved settings the run starts from
  std::function<bool(const Seen&)> isKind;
};
// Test output names the case, not its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

ScenarioOptions WithSave(const std::map<std::string, int>& values, uint64_t seed) {
  ScenarioOptions options;
  options.seed = seed;
  options.prepareSaveDir = [values](const std::string& dir) {
    framework::SettingComponent saved;
    saved.SetFilePath(dir + "/settings.json");
    for (const auto& [k, v] : values) saved.SetInt(k, v);
    saved.Save();
  };
  return options;
}

/// Plays one run with the bot and returns its replay.
ReplayFile Record(const RunCase& c, Seen& seen) {
  Scenario s(WithSave(c.save, c.seed));
  EXPECT_TRUE(s.Boot());
  auto bot = InstallBot(s, 1, [&](AutoplayBot::Options& o) {
    o.profile = *AutoplayBot::FindProfile(c.profile);
    o.seed = c.seed;
  });
  bool done = s.RunUntil([&] {
    if (GameBase* g = Running(); g && g->MyCar()) {
      seen.perfect = seen.perfect || g->IsPerfect();
      seen.boosts = std::max(seen.boosts, g->SpeedUpCount());
      seen.smashed = std::max(seen.smashed, g->HitCarCount());
      if (g->AddedForce() && g->MyCar()->IsAir() && !g->RewardOpened()) ++seen.airFrames;
      if (g->MyCar()->CarData() && g->MyCar()->CarData()->DRCar()) seen.skill = g->MyCar()->CarData()->DRCar()->Skill();
    }
    return bot->Finished() && s.App().Recorder()->LastRun();
  }, 300.0);
  EXPECT_TRUE(done) << c.name << ": the run did not finish";
  const ReplayFile* last = s.App().Recorder()->LastRun();
  return last ? *last : ReplayFile{};
}

/// Plays `replay` in a fresh game (on `contentDir`, the shipped content when empty).
std::shared_ptr<ReplayPlayer> Play(const ReplayFile& replay, const std::string& contentDir = {},
                                   bool desktopNative = false) {
  ScenarioOptions options;
  options.desktopNative = desktopNative;
  options.seed = replay.seed;
  options.contentDir = contentDir;
  if (auto local = engine::LocalDateTime::Parse(replay.localTime)) options.localTime = *local;
  options.prepareSaveDir = [&replay](const std::string& dir) {
    std::string error;
    EXPECT_TRUE(ReplayPlayer::WriteSave(replay, dir, error)) << error;
  };
  Scenario s(options);
  EXPECT_TRUE(s.Boot());
  auto player = ReplayPlayer::Install(s.App(), replay);
  s.RunUntil([&] { return player->Finished(); }, 600.0);
  return player;
}

const std::vector<RunCase>& Cases() {
  static const std::vector<RunCase> cases = {
      {"PerfectStart", "perfect", 11, {}, [](const Seen& s) { return s.perfect; }},
      {"Boost", "practised", 1, {{Keys::Guide1, 1}, {Keys::ForceLevel, 10}, {Keys::OilLevel, 10}},
       [](const Seen& s) { return s.boosts > 0; }},
      {"Wreck", "new", 10, {{Keys::Guide1, 1}, {Keys::ForceLevel, 12}, {Keys::OilLevel, 12}},
       [](const Seen& s) { return s.smashed > 0; }},
      {"Sand", "practised", 5, {{Keys::Guide1, 1}, {Keys::UserCarId, 10002}, {"CarId_10002", 1}},
       [](const Seen& s) { return s.skill == static_cast<int>(CarSkill::NoDecelerationOnSand); }},
      {"LongFlight", "perfect", 13, {{Keys::Guide1, 1}, {Keys::ForceLevel, 60}, {Keys::DragLevel, 30}},
       [](const Seen& s) { return s.airFrames > 240; }},
  };
  return cases;
}

}  // namespace

class RecordedRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(RecordedRun, PlaysAgainFrameForFrameToTheSameOutcome) {
  const RunCase& c = GetParam();
  Seen seen;
  ReplayFile replay = Record(c, seen);
  ASSERT_FALSE(replay.poses.empty());
  EXPECT_TRUE(c.isKind(seen)) << c.name << " is not the run it should be: perfect " << seen.perfect << ", boosts "
                              << seen.boosts << ", smashed " << seen.smashed << ", air frames " << seen.airFrames
                              << ", skill " << seen.skill;
  EXPECT_GT(replay.outcome.distance, 100);
  EXPECT_GT(replay.outcome.contacts, 0);

  // Through the file, as a player's or a bug report's replay would come.
  std::string error;
  ReplayFile read;
  ASSERT_TRUE(ReplayFile::Decode(replay.Encode(), read, error)) << error;
  auto player = Play(read);
  ASSERT_EQ(player->GetResult(), ReplayPlayer::Result::Match) << player->Report();
  EXPECT_EQ(player->Outcome(), replay.outcome);
  EXPECT_EQ(player->FirstDriftFrame(), -1);
  std::printf("  %s: %s\n", c.name, player->Report().c_str());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RecordedRun, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RunCase>& p) { return std::string(p.param.name); });

TEST(Replay, AChangedConfigurationIsReportedAndItsDriftFound) {
  Seen seen;
  ReplayFile replay = Record(Cases().front(), seen);
  ASSERT_FALSE(replay.poses.empty());

  ContentCopy changed;
  std::string config = changed.Dir() + "/Assets/GameMain/Configs/Config.json";
  std::ifstream in(config);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  // The launch formula's text, however the file is laid out.
  size_t at = s.find("\"forceCalculator\"");
  ASSERT_NE(at, std::string::npos);
  at = s.find('"', s.find(':', at));
  ASSERT_NE(at, std::string::npos);
  s.insert(at + 1, "2+");  // a stronger launch
  std::ofstream(config) << s;

  std::string error;
  EXPECT_TRUE(ReplayPlayer::SameBuild(replay, GameApp::DefaultContentDir(), error)) << error;
  EXPECT_FALSE(ReplayPlayer::SameBuild(replay, changed.Dir(), error));
  EXPECT_NE(error.find("other content or configuration"), std::string::npos) << error;

  // Played anyway, the run goes elsewhere: the player says where instead of ending quietly.
  auto player = Play(replay, changed.Dir());
  EXPECT_EQ(player->GetResult(), ReplayPlayer::Result::Drift) << player->Report();
  EXPECT_GT(player->FirstDriftFrame(), 0);
  EXPECT_NE(player->Report().find("does NOT match"), std::string::npos);
}

// F switches fast-forward on and off while a replay plays: more recorded frames per frame shown,
// each stepped as before, so the run still ends as recorded.
TEST(Replay, FastForwardPlaysTheSameFramesFewerShown) {
  Seen seen;
  ReplayFile replay = Record(Cases().front(), seen);
  ASSERT_FALSE(replay.poses.empty());
  ScenarioOptions options;
  options.seed = replay.seed;
  if (auto local = engine::LocalDateTime::Parse(replay.localTime)) options.localTime = *local;
  options.prepareSaveDir = [&replay](const std::string& dir) {
    std::string error;
    EXPECT_TRUE(ReplayPlayer::WriteSave(replay, dir, error)) << error;
  };
  Scenario s(options);
  ASSERT_TRUE(s.Boot());
  auto player = ReplayPlayer::Install(s.App(), replay);
  // On early (the ready screen), off and on again inside the run.
  const std::map<size_t, bool> presses = {{60, true}, {400, false}, {700, true}};
  size_t shown = 0, fastShown = 0;
  const size_t limit = replay.frames.size() + 600;
  const int64_t firstFrame = s.World().GetTime().frameCount;
  while (!player->Finished() && shown < limit) {
    if (presses.count(shown)) engine::Input::InjectKeyPress(engine::KeyCode::F);
    const bool fast = player->FastForward();  // what this shown frame plays
    ASSERT_TRUE(player->ShowFrame(s.App()));
    ++shown;
    if (fast) ++fastShown;
    auto last = presses.upper_bound(shown);
    if (last != presses.begin() && shown > std::prev(last)->first + 2) {
      EXPECT_EQ(player->FastForward(), std::prev(last)->second) << "after " << shown << " frames shown";
    }
  }
  ASSERT_EQ(player->GetResult(), ReplayPlayer::Result::Match) << player->Report();
  EXPECT_EQ(player->Outcome(), replay.outcome);
  EXPECT_GT(fastShown, 100u);
  // kFastForward frames to a shown frame while fast (the last one may stop early at the end).
  const int64_t played = s.World().GetTime().frameCount - firstFrame;
  const auto expected = static_cast<int64_t>(shown - fastShown + fastShown * ReplayPlayer::kFastForward);
  EXPECT_LE(played, expected);
  EXPECT_GT(played, expected - ReplayPlayer::kFastForward);
}

// A replay that shows a fault, saved from the debug console into tests/replays, fails here until
// the fault is mended. One made by another build or with other content can not play the same: it
// is skipped with a note (record it again).
TEST(Replay, EveryReplayInTheTestsFolderEndsAsRecorded) {
  std::filesystem::path dir = std::filesystem::path(QUELLAR_TEST_DATA_DIR) / ".." / "replays";
  int played = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".qreplay") continue;
    ReplayFile replay;
    std::string error;
    ASSERT_TRUE(ReplayFile::Read(entry.path().string(), replay, error)) << entry.path() << ": " << error;
    if (!ReplayPlayer::SameBuild(replay, GameApp::DefaultContentDir(), error)) {
      std::printf("  skipped %s: %s\n", entry.path().filename().c_str(), error.c_str());
      continue;
    }
    // As the game played it: with the desktop stand-in of the phone's services.
    auto player = Play(replay, {}, true);
    EXPECT_EQ(player->GetResult(), ReplayPlayer::Result::Match) << entry.path().filename() << ": " << player->Report();
    ++played;
  }
  std::printf("  %d replay(s) played\n", played);
}

TEST(Ghost, FollowsTheBestRunWithoutABodyAndShowsOnTheDistanceBar) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 2, [](AutoplayBot::Options& o) { o.buyUpgrades = false; });
  ASSERT_TRUE(s.RunUntil([&] { return s.App().Recorder()->LastRun() != nullptr; }, 300.0));
  const ReplayFile best = *s.App().Recorder()->Best();
  // The first run is the best: one copy of the session's frames for both (and for the writer).
  EXPECT_EQ(s.App().Recorder()->Best(), s.App().Recorder()->LastRun());
  s.App().Recorder()->WaitForWrites();
  EXPECT_TRUE(std::filesystem::exists(s.SaveDir() + "/replays/best.qreplay"));

  // The second run: the ghost drives the first one's path, pose for pose.
  ASSERT_TRUE(s.RunUntil([&] { return Running() && s.App().Recorder()->Ghost(); }, 120.0));
  GhostCar* ghost = s.App().Recorder()->Ghost();
  engine::GameObject* g = ghost->GetGameObject();
  EXPECT_TRUE(g->GetComponentsInChildren<engine::Collider>(true).empty());
  EXPECT_TRUE(g->GetComponentsInChildren<engine::Rigidbody>(true).empty());
  auto renderers = g->GetComponentsInChildren<engine::MeshRenderer>(true);
  ASSERT_FALSE(renderers.empty());
  for (auto* r : renderers) EXPECT_TRUE(r->SharedMaterial()->IsTransparent());
  // Both stand at the start: the ghost stays out of sight until the cars part.
  for (auto* r : renderers) EXPECT_FALSE(r->Enabled()) << "the ghost covers the car at the start";
  ASSERT_NE(ghost->Marker(), nullptr);
  EXPECT_EQ(ghost->Marker()->Parent()->Name(), "Progress2");
  // The ghost shows the pose the best run had after the frame now being run, bit for bit, all
  // along (a frame's pose is not an interpolation of it).
  for (int look = 0; look < 4; ++look) {
    s.Frames(150);
    ASSERT_EQ(s.App().Recorder()->Ghost(), ghost);
    size_t frame = s.App().Recorder()->RunPoses().size();
    ASSERT_GT(frame, 100u);
    if (look == 0) {
      ASSERT_LT(frame, best.poses.size());
    }
    if (frame >= best.poses.size()) break;
    EXPECT_EQ(ghost->Pose(), best.poses[frame]) << "run frame " << frame;
    EXPECT_EQ(g->GetTransform().Position(), best.poses[frame].position) << "run frame " << frame;
  }
  EXPECT_TRUE(ghost->Marker()->ActiveSelf());

  ASSERT_TRUE(s.RunUntil([&] { return bot->Finished(); }, 300.0));
  EXPECT_EQ(s.App().Recorder()->Ghost(), nullptr);
  EXPECT_EQ(s.World().Find("GhostCar"), nullptr);
}

// Once the run is over the screen fades to the ready screen and the player's marker is back at the
// bar's start: the ghost and its marker fade out with the screen instead of standing at the ghost's
// end until the run is left.
TEST(Ghost, FadesOutWithTheScreenAfterTheRun) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  InstallBot(s, 2, [](AutoplayBot::Options& o) { o.buyUpgrades = false; });
  ASSERT_TRUE(s.RunUntil([&] { return Running() && s.App().Recorder()->Ghost(); }, 400.0));
  GhostCar* ghost = s.App().Recorder()->Ghost();
  ASSERT_NE(ghost->Marker(), nullptr);
  auto* group = ghost->Marker()->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(s.RunUntil([&] { return Running()->DialogShowed(); }, 120.0));
  EXPECT_EQ(ghost->Presence(), 1.0f) << "whole until the reward is taken";
  EXPECT_EQ(group->Alpha(), 1.0f);
  ASSERT_TRUE(s.RunUntil([&] { return Running()->GameOver(); }, 60.0));
  auto renderers = ghost->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>(true);
  ASSERT_FALSE(renderers.empty());
  std::vector<float> presence;
  while (s.App().Recorder()->Ghost() == ghost && presence.size() < 600) {
    presence.push_back(ghost->Presence());
    EXPECT_EQ(group->Alpha(), presence.back()) << "frame " << presence.size() << " of the fade";
    if (presence.back() == 0.0f) {
      EXPECT_FALSE(ghost->Marker()->ActiveSelf());
      for (auto* r : renderers) EXPECT_FALSE(r->Enabled()) << "frame " << presence.size() << " of the fade";
    }
    s.Frames(1);
  }
  EXPECT_EQ(s.App().Recorder()->Ghost(), nullptr) << "the run is left at the end of the fade";
  ASSERT_GT(presence.size(), 30u) << "the fade takes about a second";
  EXPECT_TRUE(std::is_sorted(presence.rbegin(), presence.rend())) << "it only fades out";
  EXPECT_LT(presence[presence.size() / 2], 0.75f) << "half way through the fade";
  EXPECT_LT(presence.back(), 0.05f) << "all but gone when the screen comes back";
}

// The ghost of the best run starts with the car: both wait at the start line until the car is let go,
// and on the distance bar the ghost's marker stands with the player's until then (the ghost's
// recorded run waited there just as long). The ghost is on a layer of its own, which the car's
// contact shadow does not take for ground, so the shadow never lies on the ghost's roof.
TEST(Ghost, StartsWithTheCarAndIsNoGroundForItsShadow) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 2, [](AutoplayBot::Options& o) { o.buyUpgrades = false; });
  ASSERT_TRUE(s.RunUntil([&] { return s.App().Recorder()->LastRun() != nullptr; }, 300.0));
  ASSERT_TRUE(s.RunUntil([&] { return Running() && s.App().Recorder()->Ghost(); }, 120.0));
  GhostCar* ghost = s.App().Recorder()->Ghost();
  GameBase* game = Running();
  ASSERT_NE(ghost->Marker(), nullptr);
  engine::GameObject* mine = s.Find("CurrentS");
  ASSERT_NE(mine, nullptr);
  auto* ghostRect = ghost->Marker()->GetComponent<engine::RectTransform>();
  const float barWidth = ghost->Marker()->Parent()->GetComponent<engine::RectTransform>()->Size().x;

  // Held at the start: the same place on the bar as the player's marker, at the bar's start.
  int held = 0;
  while (game->DialogShowed() && held < 600) {
    EXPECT_NEAR(ghostRect->AnchoredPosition().x, mine->GetTransform().LocalPosition().x, 1.0f) << "held frame " << held;
    EXPECT_NEAR(ghostRect->AnchoredPosition().x, -barWidth / 2.0f, 1.0f) << "held frame " << held;
    EXPECT_EQ(ghost->Pose(), s.App().Recorder()->Best()->poses.front()) << "held frame " << held;
    s.Frames(1);
    ++held;
  }
  EXPECT_GT(held, 30) << "the car waits about a second before it is let go";
  // Let go: the two markers leave the bar's start on the same frame (the frame that lets the car go
  // still shows both at the start).
  int mineLeft = -1, ghostLeft = -1;
  for (int f = 0; f < 120 && (mineLeft < 0 || ghostLeft < 0); ++f) {
    if (mineLeft < 0 && mine->GetTransform().LocalPosition().x > -barWidth / 2.0f + 0.5f) mineLeft = f;
    if (ghostLeft < 0 && ghostRect->AnchoredPosition().x > -barWidth / 2.0f + 0.5f) ghostLeft = f;
    s.Frames(1);
  }
  EXPECT_GE(mineLeft, 0) << "the player's marker never left the start";
  EXPECT_EQ(ghostLeft, mineLeft) << "frames after the release each marker left the bar's start";
  // Let go: both count the distance from the start line; the ghost drives its recorded run.
  s.Frames(60);
  ASSERT_EQ(s.App().Recorder()->Ghost(), ghost);
  Car* car = game->MyCar();
  ASSERT_NE(car, nullptr);
  EXPECT_LT(std::abs(ghost->Pose().position.z - car->GetTransform().Position().z), 30.0f)
      << "a second after the release the ghost is near the car";
  EXPECT_GT(ghostRect->AnchoredPosition().x, -barWidth / 2.0f) << "the ghost's marker has left the bar's start";

  // Its layer is its own, and the car's shadow leaves it out of the ground.
  engine::GameObject* g = ghost->GetGameObject();
  EXPECT_EQ(g->Layer(), GhostCar::kLayer);
  for (auto* r : s.World().FindObjectsOfType<engine::MeshRenderer>(true)) {
    if (r->GetGameObject() == g) continue;
    EXPECT_NE(r->GetGameObject()->Layer(), GhostCar::kLayer) << r->GetGameObject()->Name();
  }
  auto* shadow = car->GetGameObject()->GetComponent<engine::ContactShadow>();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->groundLayers & (1u << GhostCar::kLayer), 0u) << "the ghost is no ground for the car's shadow";
  EXPECT_NE(shadow->groundLayers & 1u, 0u) << "the road's layer is ground";
  ASSERT_TRUE(s.RunUntil([&] { return bot->Finished(); }, 300.0));
}

TEST(Ghost, TheSettingTurnsItOff) {
  Seen seen;
  ReplayFile best = Record(Cases().front(), seen);
  ScenarioOptions options = WithSave({{RunRecorder::GhostSetting, 0}}, 5);
  auto prepare = options.prepareSaveDir;
  options.prepareSaveDir = [&](const std::string& dir) {
    prepare(dir);
    std::string error;
    EXPECT_TRUE(best.Write(dir + "/replays/best.qreplay", error)) << error;
  };
  Scenario s(options);
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 1);
  bool ghostSeen = false;
  ASSERT_TRUE(s.RunUntil([&] {
    ghostSeen = ghostSeen || s.App().Recorder()->Ghost() || s.World().Find("GhostCar");
    return bot->Finished();
  }, 300.0));
  EXPECT_FALSE(ghostSeen);
  ASSERT_NE(s.App().Recorder()->Best(), nullptr) << "the best replay is there, only not shown";
}

// The settings dialog's switch, tapped as a player does: off, the next run has no ghost; on again,
// the run after it has the ghost back.
TEST(Ghost, TheSettingsDialogSwitchesItForTheNextRun) {
  // Past the guides, whose overlays would take the taps.
  Scenario s(WithSave({{Keys::Guide1, 1}, {Keys::Guide3, 1}}, 5));
  ASSERT_TRUE(s.Boot());
  auto ready = [] {
    auto* p = GameEntry::Procedure();
    auto* r = p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
    return r && r->CanStart();
  };
  auto settingsOpen = [&]() -> UGuiForm* {
    auto* f = UIExtension::GetUIForm(GameEntry::UI(), static_cast<int>(UIFormId::SettingDialogFrom));
    return f && f->GetGameObject()->ActiveInHierarchy() ? f : nullptr;
  };
  auto switchGhost = [&](bool on) {
    ASSERT_TRUE(s.RunUntil(ready, 60.0));
    ASSERT_TRUE(s.TapWidget("SettingButton"));
    ASSERT_TRUE(s.RunUntil([&] { return settingsOpen() != nullptr; }, 3.0));
    s.Advance(0.5);  // the form's fade-in
    auto* toggle = settingsOpen()->GetObj("GhostToggle")->GetComponent<engine::Toggle>();
    EXPECT_EQ(toggle->IsOn(), !on) << "the switch shows the saved setting";
    ASSERT_TRUE(s.TapWidget("GhostToggle"));
    s.Frames(2);
    EXPECT_EQ(toggle->IsOn(), on);
    EXPECT_EQ(s.SettingInt(RunRecorder::GhostSetting, -1), on ? 1 : 0);
    engine::Input::InjectKeyPress(engine::KeyCode::Escape);
    ASSERT_TRUE(s.RunUntil([&] { return settingsOpen() == nullptr; }, 3.0));
  };
  // One run with the bot; whether a ghost drove in it.
  auto playRun = [&] {
    auto bot = InstallBot(s, 1, [](AutoplayBot::Options& o) { o.buyUpgrades = false; });
    bool ghostSeen = false;
    EXPECT_TRUE(s.RunUntil([&] {
      ghostSeen = ghostSeen || s.World().Find("GhostCar") != nullptr;
      return bot->Finished();
    }, 300.0));
    return ghostSeen;
  };

  EXPECT_FALSE(playRun()) << "nothing to follow in the first run";
  ASSERT_NE(s.App().Recorder()->Best(), nullptr);
  switchGhost(false);
  EXPECT_FALSE(playRun());
  switchGhost(true);
  EXPECT_TRUE(playRun());
}

TEST(Replay, TheConsoleSavesTheLastRunForABugReport) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  std::string path, error;
  EXPECT_FALSE(ReplayDebuggerWindow::SaveLastRunForReport(path, error));
  EXPECT_NE(error.find("no run has finished"), std::string::npos) << error;

  auto bot = InstallBot(s, 1);
  ASSERT_TRUE(s.RunUntil([&] { return bot->Finished(); }, 300.0));
  ASSERT_TRUE(ReplayDebuggerWindow::SaveLastRunForReport(path, error)) << error;
  EXPECT_EQ(path.rfind(s.SaveDir() + "/replays/report-", 0), 0u) << path;
  ReplayFile saved;
  ASSERT_TRUE(ReplayFile::Read(path, saved, error)) << error;
  EXPECT_EQ(saved.Encode(), s.App().Recorder()->LastRun()->Encode());
  EXPECT_TRUE(s.LogContains("The last run's replay is saved as"));
}
