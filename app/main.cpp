// Quellar: command line, back-end choice, the loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/debug/debug_console.h"
#include "framework/base/service_registry.h"
#include "framework/setting/setting_component.h"
#include "game/replay/replay_player.h"
#include "game/run/autoplay_bot.h"
#include "game/shell/constant.h"
#include "game/shell/game_app.h"

namespace {

void PrintHelp() {
  std::printf(
      "Usage: quellar [options]\n"
      "  --headless          run without a window (no GPU, no sound device)\n"
      "  --frames N          run N frames, then exit\n"
      "  --save-dir DIR      folder of the saved progress (default: %s)\n"
      "  --content DIR       game content folder (default: %s)\n"
      "  --seed N            seed of the random source\n"
      "  --log-file FILE     also write the log to FILE\n"
      "  --screenshot FILE   write the last frame as a PNG (needs a display or xvfb-run)\n"
      "  --window WxH        window size (default 720x1280)\n"
      "  --gles              draw through an OpenGL ES 3.0 context, as on a phone (also QUELLAR_GLES=1)\n"
      "  --autoplay          let the bot play (headless default of ./play)\n"
      "  --runs N            with --autoplay: stop after N runs, however many frames they take\n"
      "                      (headless default 3)\n"
      "  --console           open the debug console (F1) at start\n"
      "  --quality N         set and keep the quality level, 0 (Fastest) to 5 (Fantastic)\n"
      "  --profile NAME      with --autoplay: how the bot plays (%s; default perfect)\n"
      "  --run-log FILE      with --autoplay: append one JSON line per finished run to FILE\n"
      "  --replay FILE       play a recorded run again (the save folder's replays/last.qreplay or\n"
      "                      best.qreplay) and check it ends as recorded; exit code 1 when not\n"
      "  --help              this text\n",
      Quellar::GameApp::DefaultSaveDir().c_str(), Quellar::GameApp::DefaultContentDir().c_str(),
      Quellar::AutoplayBot::ProfileNames().c_str());
}

bool ParseInt(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end && *end == '\0' && end != text;
}

// Plays a recorded run on a save folder of its own and says whether it ended as recorded.
int PlayReplay(const std::string& path, Quellar::GameOptions options) {
  Quellar::ReplayFile replay;
  std::string error;
  if (!Quellar::ReplayPlayer::Prepare(path, options, replay, error)) {
    engine::Log::Error("The replay '{0}' can not be played: {1}.", path, error);
    return 1;
  }
  std::string saveDir = options.saveDir;
  int rc = 1;
  {
    Quellar::GameApp app(std::move(options));
    if (app.Boot()) {
      auto player = Quellar::ReplayPlayer::Install(app, std::move(replay));
      while (!player->Finished() && app.Frame()) {
      }
      std::printf("%s\n", player->Report().c_str());
      rc = player->GetResult() == Quellar::ReplayPlayer::Result::Match ? 0 : 1;
    } else {
      engine::Log::Error("The game could not start.");
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(saveDir, ec);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  Quellar::GameOptions options;
  int runs = -1;
  int quality = -1;
  bool console = false;
  std::string profile = "perfect";
  std::string runLog;
  std::string replayPath;
  options.headless = false;
  options.saveDir = Quellar::GameApp::DefaultSaveDir();
  options.contentDir = Quellar::GameApp::DefaultContentDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quellar: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    long long n = 0;
    if (a == "--help" || a == "-h") {
      PrintHelp();
      return 0;
    } else if (a == "--headless") {
      options.headless = true;
    } else if (a == "--autoplay") {
      options.autoplay = true;
    } else if (a == "--runs") {
      if (!ParseInt(value("--runs"), n) || n < 1) { std::fprintf(stderr, "quellar: bad --runs\n"); return 2; }
      runs = static_cast<int>(n);
    } else if (a == "--console") {
      console = true;
    } else if (a == "--quality") {
      const int last = static_cast<int>(engine::QualitySettings::Names().size()) - 1;
      if (!ParseInt(value("--quality"), n) || n < 0 || n > last) {
        std::fprintf(stderr, "quellar: bad --quality, expected 0 to %d\n", last);
        return 2;
      }
      quality = static_cast<int>(n);
    } else if (a == "--profile") {
      profile = value("--profile");
      if (!Quellar::AutoplayBot::FindProfile(profile)) {
        std::fprintf(stderr, "quellar: unknown --profile '%s' (%s)\n", profile.c_str(),
                     Quellar::AutoplayBot::ProfileNames().c_str());
        return 2;
      }
    } else if (a == "--replay") {
      replayPath = value("--replay");
    } else if (a == "--run-log") {
      runLog = value("--run-log");
    } else if (a == "--frames") {
      if (!ParseInt(value("--frames"), n) || n < 0) { std::fprintf(stderr, "quellar: bad --frames\n"); return 2; }
      options.frames = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!ParseInt(value("--seed"), n)) { std::fprintf(stderr, "quellar: bad --seed\n"); return 2; }
      options.seed = static_cast<uint64_t>(n);
    } else if (a == "--save-dir") {
      options.saveDir = value("--save-dir");
    } else if (a == "--content") {
      options.contentDir = value("--content");
    } else if (a == "--log-file") {
      options.logFile = value("--log-file");
    } else if (a == "--screenshot") {
      options.screenshot = value("--screenshot");
    } else if (a == "--gles") {
      options.gles = true;
    } else if (a == "--window") {
      int w = 0, h = 0;
      if (std::sscanf(value("--window"), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        std::fprintf(stderr, "quellar: bad --window, expected WxH\n");
        return 2;
      }
      options.windowWidth = w;
      options.windowHeight = h;
    } else {
      std::fprintf(stderr, "quellar: unknown option '%s' (see --help)\n", a.c_str());
      return 2;
    }
  }
  // Headless play has no window to close: it plays a bounded session. The bot's runs bound an
  // autoplay session (--frames caps it only when given); without the bot it is 600 frames.
  if (options.headless && options.autoplay && runs < 0) runs = 3;
  if (options.headless && options.frames < 0 && !options.autoplay) options.frames = 600;
  if (!options.screenshot.empty()) {
    options.headless = false;
    if (options.frames < 0) options.frames = 120;
  }

  if (!replayPath.empty()) return PlayReplay(replayPath, std::move(options));

  Quellar::GameApp app(std::move(options));
  if (!app.Boot()) {
    engine::Log::Error("The game could not start.");
    return 1;
  }
  if (console) engine::DebugConsole::SetOpen(true);
  if (quality >= 0) {
    // Saved before the first frame, so the launch applies it as a level the player chose.
    if (auto* setting = framework::ServiceRegistry::Instance().Get<framework::SettingComponent>()) {
      setting->SetInt(Quellar::Constant::Setting::QualityLevel, quality);
      setting->Save();
    }
  }
  int rc = 0;
  if (app.Options().autoplay) {
    Quellar::AutoplayBot::Options botOptions;
    botOptions.maxRuns = runs;
    botOptions.profile = *Quellar::AutoplayBot::FindProfile(profile);
    botOptions.seed = app.Options().seed;
    botOptions.runLog = runLog;
    auto bot = Quellar::AutoplayBot::Install(app, botOptions);
    int frames = app.Options().frames;
    // A bot that finishes no run in this much clock time is stuck: end the session as a failure.
    constexpr double kStallSeconds = 15 * 60;
    size_t runsDone = 0;
    double lastProgress = app.World().GetTime().unscaledTime;
    for (int i = 0; (frames < 0 || i < frames) && !bot->Finished(); ++i) {
      if (!app.Frame()) break;
      double now = app.World().GetTime().unscaledTime;
      if (bot->Runs().size() != runsDone) {
        runsDone = bot->Runs().size();
        lastProgress = now;
      } else if (now - lastProgress > kStallSeconds) {
        engine::Log::Error("The autoplay bot finished no run in {0} s; the session stops.", kStallSeconds);
        rc = 1;
        break;
      }
    }
    std::printf("%s\n", bot->Summary().c_str());
  } else {
    rc = app.Run();
  }
  std::printf("%s\n", app.Summary().c_str());
  return rc;
}
