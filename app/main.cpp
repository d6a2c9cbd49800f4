// Quellar: command line, back-end choice, the loop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "game/run/autoplay_bot.h"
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
      "  --autoplay          let the bot play (headless default of ./play)\n"
      "  --runs N            with --autoplay: stop after N runs (headless default 3)\n"
      "  --profile NAME      with --autoplay: how the bot plays (%s; default perfect)\n"
      "  --run-log FILE      with --autoplay: append one JSON line per finished run to FILE\n"
      "  --help              this text\n",
      Quellar::GameApp::DefaultSaveDir().c_str(), Quellar::GameApp::DefaultContentDir().c_str(),
      Quellar::AutoplayBot::ProfileNames().c_str());
}

bool ParseInt(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end && *end == '\0' && end != text;
}

}  // namespace

int main(int argc, char** argv) {
  Quellar::GameOptions options;
  int runs = -1;
  std::string profile = "perfect";
  std::string runLog;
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
    } else if (a == "--profile") {
      profile = value("--profile");
      if (!Quellar::AutoplayBot::FindProfile(profile)) {
        std::fprintf(stderr, "quellar: unknown --profile '%s' (%s)\n", profile.c_str(),
                     Quellar::AutoplayBot::ProfileNames().c_str());
        return 2;
      }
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
  // Headless play has no window to close: it plays a bounded session (the bot's runs, or ten minutes).
  if (options.headless && options.autoplay && runs < 0) runs = 3;
  if (options.headless && options.frames < 0) options.frames = options.autoplay ? 60 * 600 : 600;
  if (!options.screenshot.empty()) {
    options.headless = false;
    if (options.frames < 0) options.frames = 120;
  }

  Quellar::GameApp app(std::move(options));
  if (!app.Boot()) {
    engine::Log::Error("The game could not start.");
    return 1;
  }
  int rc = 0;
  if (options.autoplay) {
    Quellar::AutoplayBot::Options botOptions;
    botOptions.maxRuns = runs;
    botOptions.profile = *Quellar::AutoplayBot::FindProfile(profile);
    botOptions.seed = app.Options().seed;
    botOptions.runLog = runLog;
    auto bot = Quellar::AutoplayBot::Install(app, botOptions);
    int frames = app.Options().frames;
    for (int i = 0; (frames < 0 || i < frames) && !bot->Finished(); ++i)
      if (!app.Frame()) break;
    std::printf("%s\n", bot->Summary().c_str());
  } else {
    rc = app.Run();
  }
  std::printf("%s\n", app.Summary().c_str());
  return rc;
}
