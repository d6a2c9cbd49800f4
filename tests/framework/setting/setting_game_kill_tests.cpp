// The whole game in bot play, killed with SIGKILL while its writer thread is writing the save: the
// test watches the save folder and kills the game the moment the writer creates its temporary file,
// at a different save each time (launch, ready screen, coins in a run, rewards, upgrades). After every
// kill the save must parse as it is (never torn, no backup needed), nothing that a completed save held
// may be gone, and the next launch must start from it without finding anything damaged.
// 8 kills in ./test, 300 in CI (CI=true, about 1 s of one core each); the long run:
//   QUELLAR_GAME_KILLS=1000 build/tests/framework/setting/setting_game_kill_tests
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include "framework/setting/setting_file.h"
#include "temp_dir.h"

namespace {

namespace file = framework::setting_file;

/// What only grows in a save: the best distance, the upgrade and player levels, the cars owned.
struct Progress {
  int best = 0, upgrades = 0, level = 0, cars = 0;
  bool AtLeast(const Progress& o) const {
    return best >= o.best && upgrades >= o.upgrades && level >= o.level && cars >= o.cars;
  }
  void Raise(const Progress& o) {
    best = std::max(best, o.best);
    upgrades = std::max(upgrades, o.upgrades);
    level = std::max(level, o.level);
    cars = std::max(cars, o.cars);
  }
  std::string Text() const {
    return "best " + std::to_string(best) + ", levels " + std::to_string(upgrades) + ", player level " +
           std::to_string(level) + ", cars " + std::to_string(cars);
  }
};

/// Reads the save as it is on disk, touching nothing. False when it is not a whole save.
bool ReadProgress(const std::string& path, Progress& out) {
  std::string text, error;
  file::Values values;
  if (file::ReadFile(path, text, error) != file::ReadStatus::Ok || !file::Decode(text, values, error)) return false;
  auto number = [&](const std::string& key) {
    auto it = values.find(key);
    const int* v = it == values.end() ? nullptr : std::get_if<int>(&it->second);
    return v ? *v : 0;
  };
  out = Progress{};
  out.best = number("GameMAXDis");
  for (const char* k : {"ForceLevel", "DragLevel", "OilLevel", "OffLineLevel"}) out.upgrades += number(k);
  out.level = number("GameLevel");
  for (const auto& [key, value] : values) out.cars += key.rfind("CarId_", 0) == 0 && number(key) == 1;
  return true;
}

int KillCount() {
  if (const char* env = std::getenv("QUELLAR_GAME_KILLS"))
    if (int n = std::atoi(env); n > 0) return n;
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true" ? 300 : 8;
}

pid_t StartGame(const std::string& saveDir, int seed, const std::string& logFile) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  int devnull = ::open("/dev/null", O_WRONLY);
  if (devnull >= 0) {
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string seedText = std::to_string(seed);
  ::execl(QUELLAR_GAME, QUELLAR_GAME, "--headless", "--autoplay", "--runs", "1000", "--seed", seedText.c_str(),
          "--save-dir", saveDir.c_str(), "--log-file", logFile.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

}  // namespace

TEST(SettingGameKill, TheGameKilledWhileItsWriterIsBusyLosesNoCompletedSave) {
  TempDir dir;
  const std::string save = dir.File("settings.json");
  std::mt19937 rng(20261224u);
  // Which save of the launch the kill interrupts: the first ones are the launch's own, later ones a run's.
  std::uniform_int_distribution<int> nthSave(1, 50);
  const int kills = KillCount();

  Progress completed;  // the most that any completed save held so far
  int killedMidWrite = 0, savesSeen = 0;
  for (int i = 0; i < kills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(inotify, 0);
    ASSERT_GE(::inotify_add_watch(inotify, dir.path.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const std::string log = dir.File("log-" + std::to_string(i) + ".txt");
    const pid_t game = StartGame(dir.path, i + 1, log);
    ASSERT_GT(game, 0);

    const int target = nthSave(rng);
    int started = 0;
    bool killed = false;
    // A slow build (the sanitizers, a busy machine) may not reach the chosen save in a minute: past
    // that, the next save it starts is the one killed. A game that stops saving altogether is killed
    // after two minutes of waiting and reported below.
    int waitedMs = 0;
    for (; !killed && waitedMs < 120000;) {
      pollfd ready{inotify, POLLIN, 0};
      if (::poll(&ready, 1, 10) <= 0) {
        waitedMs += 10;
        continue;
      }
      alignas(inotify_event) char buf[8192];
      ssize_t n = ::read(inotify, buf, sizeof buf);
      for (ssize_t at = 0; !killed && at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        const std::string name = e->len ? e->name : "";
        if ((e->mask & IN_CREATE) && name == "settings.json.tmp" && (++started >= target || waitedMs >= 60000)) {
          ::kill(game, SIGKILL);  // the writer has just begun this save
          killed = true;
        } else if ((e->mask & IN_MOVED_TO) && name == "settings.json") {
          Progress p;
          if (ReadProgress(save, p)) {  // a newer save may be there by now: complete all the same
            completed.Raise(p);
            ++savesSeen;
          }
        }
      }
    }
    if (!killed) ::kill(game, SIGKILL);
    int status = 0;
    ::waitpid(game, &status, 0);
    ::close(inotify);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped by itself (status " << status << ")";
    EXPECT_TRUE(killed) << "the game started no save in " << waitedMs / 1000 << " s";
    if (std::filesystem::exists(save + ".tmp") || std::filesystem::exists(save + ".bak.tmp")) ++killedMidWrite;

    Progress after;
    ASSERT_TRUE(ReadProgress(save, after)) << "the save is torn";
    EXPECT_TRUE(after.AtLeast(completed)) << "completed: " << completed.Text() << "; after the kill: " << after.Text();
    completed.Raise(after);

    // This launch started from the save the last kill left: it found nothing damaged.
    std::string text = ReadText(log);
    for (const char* bad : {"damaged", "No valid settings", "restored from the backup"})
      EXPECT_EQ(text.find(bad), std::string::npos) << bad;
  }
  for (const auto& name : dir.Names()) EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
  EXPECT_GT(completed.best, 0) << "the bot never finished a run";
  std::cout << "[ kill     ] " << kills << " kills of the game, " << killedMidWrite
            << " with the write still under way, " << savesSeen << " completed saves seen; " << completed.Text()
            << "\n";
}
