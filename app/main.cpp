// Quellar: command line, back-end choice, the loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

// Turns the arguments into one CommandLine record, bounds the sessions nobody watches, then hands
// control to a replay, the autoplay bot or the game's own loop. The record starts with default
// folders, ParseArgs overwrites them, and ApplyDefaults comes last because it must see which
// options were left out. A replay leaves before the normal game object is built, so the console,
// quality and bot steps are not reached. Once the options are moved into GameApp they are read
// back through app.Options(). A bad argument ends with exit code 2, a failed boot, replay or
// stalled bot with 1.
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
      "                      (in the window F plays it 4x as fast, frame for frame the same)\n"
      "  --help              this text\n",
      Quellar::GameApp::DefaultSaveDir().c_str(), Quellar::GameApp::DefaultContentDir().c_str(),
      Quellar::AutoplayBot::ProfileNames().c_str());
}

// Accepts a decimal number only when it fills the whole text: "12" passes, "12x" leaves `end` on
// the x, and an empty text leaves `end` at its start. `out` is written even when the result is
// false.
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
  // Copied now because the options are moved into the app below, while the path is still needed to
  // delete the folder at the end.
  std::string saveDir = options.saveDir;
  // Starts as a failure, so a boot that fails returns 1 without setting anything. The inner scope
  // destroys the player and the app before their save folder is removed.
  int rc = 1;
  {
    Quellar::GameApp app(std::move(options));
    if (app.Boot()) {
      auto player = Quellar::ReplayPlayer::Install(app, std::move(replay));
      // All the work is in the condition. ShowFrame returning false stops the loop before the
      // replay has finished, and the report and result below are still read.
      while (!player->Finished() && player->ShowFrame(app)) {
      }
      std::printf("%s\n", player->Report().c_str());
      rc = player->GetResult() == Quellar::ReplayPlayer::Result::Match ? 0 : 1;
    } else {
      engine::Log::Error("The game could not start.");
    }
  }
  // With an error code remove_all does not throw, so a folder that can not be deleted leaves the
  // replay's result as it is.
  std::error_code ec;
  std::filesystem::remove_all(saveDir, ec);
  return rc;
}

// What the command line asks for beyond the game's own options.
struct CommandLine {
  Quellar::GameOptions options;
  // -1 means the option was not given; ParseArgs accepts only 1 and up, so the two can not be
  // confused.
  int runs = -1;
  // -1 leaves the saved quality level untouched.
  int quality = -1;
  bool console = false;
  std::string profile = "perfect";
  std::string runLog;
  std::string replayPath;
};

// Reads the options into `cl`; an exit code when the program ends here (help, a bad option).
std::optional<int> ParseArgs(int argc, char** argv, CommandLine& cl) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves the loop's own `i` past it, so it is not read again as an
    // option. The text is taken as it stands, which lets "--seed -5" work. A missing value ends
    // the process here instead of returning through ParseArgs.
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
      cl.options.headless = true;
    } else if (a == "--autoplay") {
      cl.options.autoplay = true;
    } else if (a == "--runs") {
      if (!ParseInt(value("--runs"), n) || n < 1) { std::fprintf(stderr, "quellar: bad --runs\n"); return 2; }
      cl.runs = static_cast<int>(n);
    } else if (a == "--console") {
      cl.console = true;
    } else if (a == "--quality") {
      // The highest level follows from the list of names: six names give 0 to 5.
      const int last = static_cast<int>(engine::QualitySettings::Names().size()) - 1;
      if (!ParseInt(value("--quality"), n) || n < 0 || n > last) {
        std::fprintf(stderr, "quellar: bad --quality, expected 0 to %d\n", last);
        return 2;
      }
      cl.quality = static_cast<int>(n);
    } else if (a == "--profile") {
      cl.profile = value("--profile");
      // Checked while parsing, because RunAutoplay dereferences the result of the same lookup
      // without a test.
      if (!Quellar::AutoplayBot::FindProfile(cl.profile)) {
        std::fprintf(stderr, "quellar: unknown --profile '%s' (%s)\n", cl.profile.c_str(),
                     Quellar::AutoplayBot::ProfileNames().c_str());
        return 2;
      }
    } else if (a == "--replay") {
      cl.replayPath = value("--replay");
    } else if (a == "--run-log") {
      cl.runLog = value("--run-log");
    } else if (a == "--frames") {
      // 0 is a valid count: the bot's loop then runs no frame at all. Negative values are refused
      // because they stand for "no limit".
      if (!ParseInt(value("--frames"), n) || n < 0) { std::fprintf(stderr, "quellar: bad --frames\n"); return 2; }
      cl.options.frames = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!ParseInt(value("--seed"), n)) { std::fprintf(stderr, "quellar: bad --seed\n"); return 2; }
      // A negative seed wraps around instead of failing: -1 becomes the largest 64-bit value.
      cl.options.seed = static_cast<uint64_t>(n);
    } else if (a == "--save-dir") {
      cl.options.saveDir = value("--save-dir");
    } else if (a == "--content") {
      cl.options.contentDir = value("--content");
    } else if (a == "--log-file") {
      cl.options.logFile = value("--log-file");
    } else if (a == "--screenshot") {
      cl.options.screenshot = value("--screenshot");
    } else if (a == "--gles") {
      cl.options.gles = true;
    } else if (a == "--window") {
      int w = 0, h = 0;
      // Both numbers must be read: "800x600" gives 2, while "800" gives 1 and is refused.
      if (std::sscanf(value("--window"), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        std::fprintf(stderr, "quellar: bad --window, expected WxH\n");
        return 2;
      }
      cl.options.windowWidth = w;
      cl.options.windowHeight = h;
    } else {
      std::fprintf(stderr, "quellar: unknown option '%s' (see --help)\n", a.c_str());
      return 2;
    }
  }
  return std::nullopt;
}

// Bounds of a session the options leave open.
void ApplyDefaults(CommandLine& cl) {
  // Headless play has no window to close: it plays a bounded session. The bot's runs bound an
  // autoplay session (--frames caps it only when given); without the bot it is 600 frames.
  if (cl.options.headless && cl.options.autoplay && cl.runs < 0) cl.runs = 3;
  // Tests autoplay as well, since a frame limit here could cut the bot off before its runs are
  // done.
  if (cl.options.headless && cl.options.frames < 0 && !cl.options.autoplay) cl.options.frames = 600;
  // Runs after the headless defaults, so they still count: --headless with --screenshot keeps the
  // 600 frames set above, while --screenshot alone gets 120. With --headless --autoplay
  // --screenshot both limits hold, 3 runs and 120 frames.
  if (!cl.options.screenshot.empty()) {
    cl.options.headless = false;
    if (cl.options.frames < 0) cl.options.frames = 120;
  }
}

// The bot plays until its runs are done, the frames run out or it stalls (exit code 1).
int RunAutoplay(Quellar::GameApp& app, const CommandLine& cl) {
  Quellar::AutoplayBot::Options botOptions;
  botOptions.maxRuns = cl.runs;
  botOptions.profile = *Quellar::AutoplayBot::FindProfile(cl.profile);
  // Read from the app, because main has already moved cl.options away; only the other fields of
  // `cl` still hold their values.
  botOptions.seed = app.Options().seed;
  botOptions.runLog = cl.runLog;
  auto bot = Quellar::AutoplayBot::Install(app, botOptions);
  int rc = 0;
  int frames = app.Options().frames;
  // A bot that finishes no run in this much clock time is stuck: end the session as a failure.
  constexpr double kStallSeconds = 15 * 60;
  size_t runsDone = 0;
  double lastProgress = app.World().GetTime().unscaledTime;
  // A negative `frames` switches the frame limit off, leaving the bot, the app or the stall check
  // to end the loop.
  for (int i = 0; (frames < 0 || i < frames) && !bot->Finished(); ++i) {
    // The app asking to stop is a normal end, so `rc` stays 0.
    if (!app.Frame()) break;
    double now = app.World().GetTime().unscaledTime;
    // Only a finished run counts as progress and restarts the stall clock. With the last run
    // finished at 100 s, the session fails once the time passes 1000 s.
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
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  cl.options.headless = false;
  cl.options.saveDir = Quellar::GameApp::DefaultSaveDir();
  cl.options.contentDir = Quellar::GameApp::DefaultContentDir();
  // Tests whether a code is present, not its value, so the 0 from --help also ends the program
  // here.
  if (auto exitCode = ParseArgs(argc, argv, cl)) return *exitCode;
  ApplyDefaults(cl);

  if (!cl.replayPath.empty()) return PlayReplay(cl.replayPath, std::move(cl.options));

  Quellar::GameApp app(std::move(cl.options));
  if (!app.Boot()) {
    engine::Log::Error("The game could not start.");
    return 1;
  }
  if (cl.console) engine::DebugConsole::SetOpen(true);
  if (cl.quality >= 0) {
    // Saved before the first frame, so the launch applies it as a level the player chose.
    if (auto* setting = framework::ServiceRegistry::Instance().Get<framework::SettingComponent>()) {
      // Needs a booted app, as the setting service is looked up in the registry; without one the
      // option is passed over.
      setting->SetInt(Quellar::Constant::Setting::QualityLevel, cl.quality);
      setting->Save();
    }
  }
  int rc = app.Options().autoplay ? RunAutoplay(app, cl) : app.Run();
  std::printf("%s\n", app.Summary().c_str());
  return rc;
}
