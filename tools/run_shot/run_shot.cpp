// Developer tool: starts the game in a window, lets the autoplay bot play whole runs, then, on the
// ready screen, confirms its dialogs and buys upgrades as a player would, waits there and saves a
// picture of that frame.
//
//   quellar-runshot --out /tmp/ready.png [--runs 1] [--wait 300] [--upgrade 1] [--save-dir DIR] [--sound-log 1]
//
// --wait is the number of frames the ready screen stays idle (ready to start) before the picture;
// --upgrade 0 leaves the money alone.
//
//   quellar-runshot --strip DIR [--strip-run N] [--every 60] [--runs N] [--profile new] ...
//
// --strip writes a film strip instead: DIR/runN_SSS.png every --every frames (60: one a second of game
// time; the window then steps fixed frames like --screenshot) from the ready screen before run N
// (default: the last of --runs) until two seconds after its reward is taken. --sound-log 1 prints each sound as it starts, with the real
// seconds since start-up (to line up with an audio capture, e.g. SDL's disk audio driver).
//
// --date "yyyy-MM-dd HH:mm:ss" pins the game's date clock there (UTC, standing still), so a second
// launch of the same --save-dir can be placed hours after the first (offline earnings, the daily gift).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/date_clock.h"
#include "engine/core/world.h"
#include "engine/platform/window_backend.h"
#include "framework/event/event_component.h"
#include "framework/sound/sound_component.h"
#include "framework/procedure/procedure_component.h"
#include "game/run/autoplay_bot.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"

using namespace Quellar;

int main(int argc, char** argv) {
  GameOptions options;
  options.headless = false;
  options.frames = -1;
  options.seed = 11;
  std::string out;
  int runs = 1, wait = 300, upgrade = 1, soundLog = 0;
  std::string strip, profile = "perfect";
  int stripRun = -1, every = 60;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--out") out = v;
    else if (a == "--runs") runs = std::atoi(v.c_str());
    else if (a == "--wait") wait = std::atoi(v.c_str());
    else if (a == "--upgrade") upgrade = std::atoi(v.c_str());
    else if (a == "--save-dir") options.saveDir = v;
    else if (a == "--sound-log") soundLog = std::atoi(v.c_str());
    else if (a == "--strip") strip = v;
    else if (a == "--strip-run") stripRun = std::atoi(v.c_str());
    else if (a == "--every") every = std::max(1, std::atoi(v.c_str()));
    else if (a == "--profile") profile = v;
    else if (a == "--date") {
      const auto local = engine::LocalDateTime::Parse(v);
      if (!local) {
        std::fprintf(stderr, "quellar-runshot: bad --date %s (yyyy-MM-dd HH:mm:ss)\n", v.c_str());
        return 2;
      }
      engine::DateClock::SetCurrent(std::make_shared<engine::PinnedDateClock>(*local));
    }
    else {
      std::fprintf(stderr, "quellar-runshot: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (out.empty() && strip.empty()) {
    std::fprintf(stderr,
                 "usage: quellar-runshot --out FILE [--runs N] [--wait FRAMES] [--upgrade 0|1] [--save-dir DIR]\n"
                 "       quellar-runshot --strip DIR [--strip-run N] [--every FRAMES] [--runs N] [--profile NAME]\n");
    return 2;
  }
  const AutoplayBot::Profile* botProfile = AutoplayBot::FindProfile(profile);
  if (!botProfile) {
    std::fprintf(stderr, "quellar-runshot: unknown profile %s\n", profile.c_str());
    return 2;
  }
  if (!strip.empty()) {
    std::filesystem::create_directories(strip);
    options.fixedFrames = true;
    if (stripRun < 1 || stripRun > runs) stripRun = runs;
  }
  GameApp app(options);
  if (!app.Boot()) return 1;
  AutoplayBot::Options botOptions;
  botOptions.maxRuns = runs;
  botOptions.profile = *botProfile;
  botOptions.seed = options.seed;
  auto bot = std::make_shared<AutoplayBot>(botOptions);
  // Afterwards a bot that confirms the dialogs and buys upgrades but never presses start.
  AutoplayBot::Options readyOptions;
  readyOptions.startRuns = false;
  readyOptions.buyUpgrades = upgrade != 0;
  readyOptions.report = false;
  auto waiter = std::make_shared<AutoplayBot>(readyOptions);
  int idle = 0;
  int64_t shotFrame = -1;
  bool subscribed = false;
  app.SetBeforeFrame([&](GameApp& a) {
    if (soundLog && !subscribed && GameEntry::Event()) {
      subscribed = true;
      GameEntry::Event()->Subscribe(framework::PlaySoundSuccessEventArgs::EventId,
                                    [&a](engine::Component*, const framework::GameEventArgs& e) {
                                      const auto& ne = static_cast<const framework::PlaySoundSuccessEventArgs&>(e);
                                      std::printf("sound %.3f %s %s\n", a.World().GetTime().realtimeSinceStartup,
                                                  ne.SoundGroupName().c_str(), ne.SoundAssetName().c_str());
                                    });
    }
    if (!strip.empty()) {
      // One picture every `every` frames from the break before the strip's run to just after it.
      engine::World& world = a.World();
      const size_t done = bot->Runs().size();
      const int64_t frame = world.GetTime().frameCount;
      bool shoot = done + 1 == static_cast<size_t>(stripRun);
      if (done >= static_cast<size_t>(stripRun)) {
        if (shotFrame < 0) shotFrame = frame;
        shoot = frame - shotFrame <= 2 * every;
        if (frame - shotFrame > 2 * every + 2) world.RequestQuit();
      }
      auto* window = world.GetSystem<engine::WindowBackend>();
      if (shoot && window && frame % every == 0) {
        char name[64];
        std::snprintf(name, sizeof name, "run%d_%03lld.png", stripRun, static_cast<long long>(frame / every));
        window->RequestScreenshot((std::filesystem::path(strip) / name).string(), frame);
      }
      if (!bot->Finished()) bot->Step(a);
      return;
    }
    if (!bot->Finished()) {
      bot->Step(a);
      return;
    }
    waiter->Step(a);
    engine::World& world = a.World();
    if (shotFrame >= 0) {
      if (world.GetTime().frameCount > shotFrame + 2) world.RequestQuit();
      return;
    }
    auto* procedure = GameEntry::Procedure();
    auto* ready = procedure ? dynamic_cast<ProcedureReady*>(procedure->CurrentProcedure()) : nullptr;
    if (!ready || !ready->CanStart() || ++idle < wait) return;
    shotFrame = world.GetTime().frameCount + 1;
    if (auto* window = world.GetSystem<engine::WindowBackend>()) window->RequestScreenshot(out, shotFrame);
  });
  int rc = app.Run();
  std::printf("%s\n%s\n", bot->Summary().c_str(), app.Summary().c_str());
  return rc;
}
