// quellar-sim: the designers' balance simulator.
//   quellar-sim --runs N --seeds K --profile P [--config FILE] --out DIR
// plays K headless sessions of N runs, one child process of the game per seed (the game keeps
// process-wide state, so sessions never share a process), several at a time. Each child appends one
// JSON line per run to DIR/sessions/seed-S.jsonl; when all are done the simulator writes DIR/runs.csv
// (one line per run), DIR/summary.dat (spread over the seeds per run), DIR/checks.txt and PNG plots.
// With --config a copy of the game's content is made under DIR/content with that Config.json in it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/shell/game_app.h"
#include "tools/sim/sim_plots.h"
#include "tools/sim/sim_stats.h"

namespace fs = std::filesystem;

namespace {

// Printed whole for --help and after every UsageError message. The options and defaults here are
// plain text, so a change to the parsing in main has to be repeated by hand.
constexpr const char* kUsage =
    "usage: quellar-sim --runs N --seeds K --out DIR [--profile new|practised|perfect] [--config FILE]\n"
    "                   [--first-seed S] [--jobs J] [--baseline DIR] [--game PATH] [--content DIR]\n"
    "  --runs N        runs per session\n"
    "  --seeds K       sessions, seeded S, S+1, ... (--first-seed, default 1)\n"
    "  --profile P     how the bot plays (default new)\n"
    "  --config FILE   a changed copy of Config.json to play with instead of the shipped one\n"
    "  --jobs J        sessions at a time (default: the machine's cores, at most K)\n"
    "  --baseline DIR  an earlier simulation's folder: its medians are drawn dashed beside\n"
    "  --game PATH     the game (default: quellar beside this program)\n"
    "  --content DIR   the game content to copy for --config (default: the game's)\n";

// Relative to the root of a content folder; MakeContent joins it to the copy's root to overwrite
// the shipped file there.
constexpr const char* kConfigPath = "Assets/GameMain/Configs/Config.json";
// Guard against a stuck session: ten minutes of game time per run on average.
constexpr long long kFramesPerRun = 60LL * 600;

// The command line as parsed. Zero or an empty string means the option was not given: main then
// rejects the call for runs, seeds and out, picks a default for jobs, game and content, and does
// without a config or baseline.
struct Args {
  int runs = 0;
  int seeds = 0;
  long long firstSeed = 1;
  int jobs = 0;
  std::string profile = "new";
  std::string config;
  std::string out;
  std::string baseline;
  std::string game;
  std::string content;
};

// Returns 2 so that main can report and leave in one statement. A wrong call is thereby told apart
// from a simulation that failed, which exits with 1.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "quellar-sim: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Accepts the text only if strtoll consumed all of it: "12x" stops at the x, and an empty string
// leaves end at the start, so both fail. A number too large for long long comes back saturated and
// is caught by the caller's range check.
bool ParseNumber(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end && end != text && *end == '\0';
}

// One child process and its files. The pid means something only while started is true; a failed
// fork leaves started false but sets done, with exitCode -1, so the session still shows up as
// incomplete when the runs are gathered.
struct Session {
  long long seed = 0;
  pid_t pid = -1;
  bool started = false;
  bool done = false;
  int exitCode = 0;
  std::string runLog;
  std::string saveDir;
  std::string log;
};

// Lines in a file (finished runs of a session).
int CountLines(const std::string& path) {
  // A missing file reads as no lines, which is the normal state of a session that has not finished
  // its first run.
  std::ifstream in(path);
  int n = 0;
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) ++n;
  return n;
}

// Starts one session and returns at once with the child's pid, or -1 if fork failed. The child
// never returns from here: it either becomes the game or exits with 127.
pid_t Launch(const Args& a, const std::string& content, const Session& s) {
  // The strings must outlive cargv, which only points into them. The frame limit grows with the
  // runs, 36000 frames each, so 10 runs get 360000; kFramesPerRun is long long because 100000 runs
  // would need 3.6 billion, more than an int holds.
  std::vector<std::string> argv = {a.game,          "--headless", "--autoplay",
                                   "--runs",        std::to_string(a.runs),
                                   "--seed",        std::to_string(s.seed),
                                   "--profile",     a.profile,
                                   "--save-dir",    s.saveDir,
                                   "--run-log",     s.runLog,
                                   "--frames",      std::to_string(kFramesPerRun * a.runs)};
  if (!content.empty()) {
    argv.push_back("--content");
    argv.push_back(content);
  }
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Both output streams go to the session's log, so that parallel games do not write over the
  // progress bar. If the log cannot be opened the game still runs, with the simulator's own
  // streams.
  int log = open(s.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log >= 0) {
    dup2(log, 1);
    dup2(log, 2);
    close(log);
  }
  // Selects SDL's dummy audio driver, so a session needs no sound device. It is set after the fork
  // and so changes the child's environment only.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::vector<char*> cargv;
  for (std::string& s2 : argv) cargv.push_back(s2.data());
  cargv.push_back(nullptr);
  execv(cargv[0], cargv.data());
  // Reached only when execv failed, and the message lands in the session's log. _exit is used
  // rather than exit so that the child does not run the parent's exit handlers or flush its copied
  // stdio buffers.
  std::perror("quellar-sim: exec");
  _exit(127);
}

// Redraws one line in place on a terminal; otherwise prints a line only when another tenth is
// reached, so that a captured log stays short. With 7 of 40 runs done, filled is 7 of 40
// characters and tenth is 1. The caller must keep done at or below total, or the dashes' length
// would go negative and wrap to a huge size_t.
void DrawProgress(int done, int total, int running, double seconds, bool tty) {
  static int lastTenth = -1;
  int width = 40;
  int filled = total > 0 ? done * width / total : width;
  if (!tty) {
    int tenth = total > 0 ? done * 10 / total : 10;
    if (tenth == lastTenth) return;
    lastTenth = tenth;
    std::fprintf(stderr, "quellar-sim: %d/%d runs (%.0f s)\n", done, total, seconds);
    return;
  }
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(width - filled), '-');
  std::fprintf(stderr, "\r[%s] %d/%d runs, %d sessions playing, %.0f s ", bar.c_str(), done, total, running, seconds);
  std::fflush(stderr);
}

// Follows the /proc link to the running executable, so the game is found whatever the working
// directory is. If the link cannot be read, the bare name is left, which main's access check looks
// up in the working directory.
std::string GameBesideThisProgram() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("quellar") : (self.parent_path() / "quellar").string();
}

// A copy of the content with the given Config.json in place of the shipped one. The file is checked
// to be a JSON object first: a broken copy is reported here, not as eight sessions that fail.
bool MakeContent(const Args& a, const std::string& dir, std::string& error) {
  std::ifstream in(a.config);
  if (!in) {
    error = "cannot read --config '" + a.config + "'";
    return false;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const std::exception& e) {
    error = "--config '" + a.config + "' is not JSON: " + e.what();
    return false;
  }
  if (!j.is_object()) {
    error = "--config '" + a.config + "' is not a JSON object";
    return false;
  }
  // The old copy goes first, because fs::copy without an overwrite option fails on files that
  // already exist and leftovers would mix with the new content. This happens only after the config
  // has parsed, so a broken one leaves the earlier copy alone.
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::copy(a.content, dir, fs::copy_options::recursive, ec);
  if (ec) {
    error = "cannot copy the content '" + a.content + "' to '" + dir + "': " + ec.message();
    return false;
  }
  fs::copy_file(a.config, fs::path(dir) / kConfigPath, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "cannot place the config: " + ec.message();
    return false;
  }
  return true;
}

// The handler only sets this flag, since little else may be done inside a signal handler. The main
// loop polls it, stops launching, and does the killing and waiting itself.
std::atomic<bool> g_Interrupted{false};
void OnInterrupt(int) { g_Interrupted = true; }

}  // namespace

int main(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s", kUsage);
      return 0;
    }
    // Every option from here on takes a value, so --help has to be handled before this check.
    if (i + 1 >= argc) return UsageError(arg + " needs a value");
    const char* v = argv[++i];
    long long n = 0;
    if (arg == "--runs" || arg == "--seeds" || arg == "--jobs" || arg == "--first-seed") {
      // One range serves all four numeric options, which also makes the narrowing casts to int
      // below lossless.
      if (!ParseNumber(v, n) || n < 1 || n > 100000) return UsageError("bad " + arg + " '" + v + "'");
      if (arg == "--runs") a.runs = static_cast<int>(n);
      else if (arg == "--seeds") a.seeds = static_cast<int>(n);
      else if (arg == "--jobs") a.jobs = static_cast<int>(n);
      else a.firstSeed = n;
    } else if (arg == "--profile") {
      a.profile = v;
    } else if (arg == "--config") {
      a.config = v;
    } else if (arg == "--out") {
      a.out = v;
    } else if (arg == "--baseline") {
      a.baseline = v;
    } else if (arg == "--game") {
      a.game = v;
    } else if (arg == "--content") {
      a.content = v;
    } else {
      return UsageError("unknown option '" + arg + "'");
    }
  }
  if (a.runs < 1 || a.seeds < 1 || a.out.empty()) return UsageError("--runs, --seeds and --out are needed");
  if (a.profile != "new" && a.profile != "practised" && a.profile != "perfect")
    return UsageError("unknown --profile '" + a.profile + "'");
  if (a.game.empty()) a.game = GameBesideThisProgram();
  if (a.content.empty()) a.content = Quellar::GameApp::DefaultContentDir();
  if (access(a.game.c_str(), X_OK) != 0) return UsageError("the game '" + a.game + "' is not there (--game)");
  std::string baselineTable;
  if (!a.baseline.empty()) {
    baselineTable = (fs::path(a.baseline) / "summary.dat").string();
    if (!fs::exists(baselineTable)) return UsageError("no summary.dat in --baseline '" + a.baseline + "'");
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one. The next
  // line keeps jobs from exceeding the sessions there are to play.
  if (a.jobs < 1) a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  a.jobs = std::min(a.jobs, a.seeds);

  std::error_code ec;
  fs::create_directories(fs::path(a.out) / "sessions", ec);
  if (ec) return UsageError("cannot create '" + a.out + "': " + ec.message());
  // Made absolute so that the paths handed to the games stay valid whatever their working
  // directory.
  const std::string out = fs::absolute(a.out).string();
  std::string content;
  if (!a.config.empty()) {
    std::string error;
    content = out + "/content";
    if (!MakeContent(a, content, error)) {
      std::fprintf(stderr, "quellar-sim: %s\n", error.c_str());
      return 1;
    }
  }

  // Sessions play a copy of the game, so that a rebuild while they run cannot pull it from under them.
  {
    std::string copy = out + "/quellar";
    fs::copy_file(a.game, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "quellar-sim: cannot copy the game '%s': %s\n", a.game.c_str(), ec.message().c_str());
      return 1;
    }
    a.game = copy;
  }

  std::vector<Session> sessions(static_cast<size_t>(a.seeds));
  for (int k = 0; k < a.seeds; ++k) {
    Session& s = sessions[static_cast<size_t>(k)];
    s.seed = a.firstSeed + k;
    std::string base = out + "/sessions/seed-" + std::to_string(s.seed);
    s.runLog = base + ".jsonl";
    s.saveDir = base + "-save";
    s.log = base + ".log";
    // The game appends to its run log, so lines from an earlier simulation in the same folder
    // would be counted as runs of this one. The old save folder goes too, so that a session does
    // not carry on from earlier progress.
    fs::remove(s.runLog, ec);
    fs::remove_all(s.saveDir, ec);
  }

  // Installed before the first launch, so that an interrupt cannot end the simulator and leave
  // children playing. Exec resets caught signals to their default, so the games do not inherit
  // this handler.
  signal(SIGINT, OnInterrupt);
  signal(SIGTERM, OnInterrupt);
  const bool tty = isatty(2);
  const auto start = std::chrono::steady_clock::now();
  const int total = a.runs * a.seeds;
  size_t next = 0;
  int running = 0;
  while (true) {
    while (!g_Interrupted && running < a.jobs && next < sessions.size()) {
      Session& s = sessions[next++];
      s.pid = Launch(a, content, s);
      s.started = s.pid > 0;
      // A failed fork takes no job slot: the session is closed here and the loop moves on to the
      // next one.
      if (!s.started) {
        s.done = true;
        s.exitCode = -1;
        continue;
      }
      ++running;
    }
    for (Session& s : sessions) {
      if (!s.started || s.done) continue;
      int status = 0;
      // WNOHANG makes this a poll: waitpid returns 0 for a child still playing. A normal exit
      // keeps its code, while death by a signal becomes 128 plus its number, so SIGTERM (15) is
      // recorded as 143.
      if (waitpid(s.pid, &status, WNOHANG) == s.pid) {
        s.done = true;
        s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        --running;
      }
    }
    int done = 0;
    // Progress is read from the run logs, as the children report nothing else. The count is capped
    // per session, which keeps the bar within its width.
    for (const Session& s : sessions) done += s.started ? std::min(CountLines(s.runLog), a.runs) : 0;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DrawProgress(done, total, running, seconds, tty);
    if (g_Interrupted) {
      // All children are signalled before any is waited for, so they shut down side by side.
      // Waiting for them means none is still writing when the simulator returns 130, the shell's
      // usual code for an interrupt.
      for (Session& s : sessions)
        if (s.started && !s.done) kill(s.pid, SIGTERM);
      for (Session& s : sessions)
        if (s.started && !s.done) waitpid(s.pid, nullptr, 0);
      std::fprintf(stderr, "\nquellar-sim: interrupted; the sessions so far are in %s/sessions\n", out.c_str());
      return 130;
    }
    // Tested after the drawing, so the last state of the bar includes the runs of the sessions
    // that finished in this pass.
    if (running == 0 && next >= sessions.size()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (tty) std::fprintf(stderr, "\n");

  // Gather the runs.
  bool complete = true;
  std::vector<std::vector<sim::RunRow>> played;
  for (const Session& s : sessions) {
    std::vector<sim::RunRow> rows;
    std::ifstream in(s.runLog);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
      ++lineNo;
      if (line.empty()) continue;
      sim::RunRow row;
      std::string error;
      // An unreadable line is reported and dropped rather than ending the gathering. It leaves its
      // session short of rows, which marks the whole simulation incomplete below.
      if (!sim::ParseRunLine(line, s.seed, row, error)) {
        std::fprintf(stderr, "quellar-sim: %s:%d: %s\n", s.runLog.c_str(), lineNo, error.c_str());
        continue;
      }
      rows.push_back(std::move(row));
    }
    // A short or failed session still contributes the rows it has to every output; only the exit
    // code and this message tell that the figures rest on less data.
    if (static_cast<int>(rows.size()) < a.runs || s.exitCode != 0) {
      complete = false;
      std::fprintf(stderr, "quellar-sim: seed %lld played %zu of %d runs (exit %d); see %s\n", s.seed, rows.size(),
                   a.runs, s.exitCode, s.log.c_str());
    }
    // Has to come before the table, the summary and the checks, which all read the derived "best"
    // and "earned" values and expect the rows in run order.
    sim::AddDerived(rows);
    played.push_back(std::move(rows));
  }

  std::ofstream csv(out + "/runs.csv");
  csv << "seed,run";
  // Heading and cells both walk Fields() in the same order, which is what keeps the columns
  // matched.
  for (const std::string& f : sim::Fields()) csv << ',' << f;
  csv << '\n';
  for (const auto& rows : played)
    for (const sim::RunRow& r : rows) {
      csv << r.seed << ',' << r.run;
      for (const std::string& f : sim::Fields()) csv << ',' << r.Get(f);
      csv << '\n';
    }
  csv.close();

  std::vector<sim::RunSummary> summary = sim::Summarise(played, a.runs);
  sim::WriteSummaryTable(out + "/summary.dat", summary);
  std::vector<std::string> checks = sim::BalanceChecks(played, summary);
  std::ofstream checksFile(out + "/checks.txt");
  std::string title = "profile " + a.profile + ", " + std::to_string(a.seeds) + " seeds" +
                      (a.config.empty() ? std::string(", shipped config") : ", config " + fs::path(a.config).filename().string());
  checksFile << title << '\n';
  std::printf("%s\n", title.c_str());
  for (const std::string& c : checks) {
    checksFile << c << '\n';
    std::printf("  %s\n", c.c_str());
  }
  std::string error;
  // Plotting comes last because it depends on an outside program: if it fails, the table, summary
  // and checks are already there.
  if (!sim::DrawPlots(out, baselineTable, title, error)) {
    std::fprintf(stderr, "quellar-sim: %s\n", error.c_str());
    return 1;
  }
  std::printf("wrote %s/runs.csv, summary.dat, checks.txt and distance, best, money, level, upgrades, income .png\n",
              out.c_str());
  return complete ? 0 : 1;
}
