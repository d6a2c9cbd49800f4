// Crash safety of the settings store: a writer process saves in a loop and is killed with SIGKILL at
// random moments; after every kill the store must hold the last round the writer reported as saved,
// or a later one, whole. Writing at once, the later one can only be the round after it; writing on the
// writer thread, any round the loop asked for since.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "crash_round.h"
#include "temp_dir.h"

namespace {

struct Writer {
  pid_t pid = -1;
  int out = -1;  // read end of the writer's stdout
  std::string received;

  bool Start(const std::string& file, bool background) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      int devnull = ::open("/dev/null", O_WRONLY);
      if (devnull >= 0) ::dup2(devnull, 2);  // the writer's own warnings are not the test's output
      if (background)
        ::execl(SETTING_CRASH_WRITER, SETTING_CRASH_WRITER, file.c_str(), "--background", static_cast<char*>(nullptr));
      else
        ::execl(SETTING_CRASH_WRITER, SETTING_CRASH_WRITER, file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out = fds[0];
    return true;
  }
  /// Reads what is there, waiting up to `ms` for something to arrive.
  void Pump(int ms) {
    pollfd p{out, POLLIN, 0};
    while (::poll(&p, 1, ms) > 0) {
      char buf[4096];
      ssize_t n = ::read(out, buf, sizeof buf);
      if (n <= 0) break;
      received.append(buf, static_cast<size_t>(n));
      ms = 0;
    }
  }
  bool ReportedASave() const { return received.find('\n') != std::string::npos; }
  /// Kills the writer and returns its exit status.
  int Kill() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Pump(0);  // whatever it wrote before dying
    ::close(out);
    return status;
  }
  /// The round of the last complete "saved <n>" line, or -1.
  int LastReported() const {
    size_t end = received.rfind('\n');
    if (end == std::string::npos) return -1;
    size_t start = received.rfind('\n', end - 1);
    start = start == std::string::npos || end == 0 ? 0 : start + 1;
    std::string line = received.substr(start, end - start);
    if (line.rfind("saved ", 0) != 0) return -1;
    return std::atoi(line.c_str() + 6);
  }
};

int KillCount() {
  if (const char* env = std::getenv("QUELLAR_CRASH_KILLS"))
    if (int n = std::atoi(env); n > 0) return n;
  return 250;
}

void KillAtRandomMoments(bool background, uint32_t seed) {
  TempDir dir;
  const std::string file = dir.File("settings.json");
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  const int kills = KillCount();

  int known = 0;  // the round the store must hold at least
  int killedAfterUnreportedSave = 0, killedDuringWrite = 0, killedBeforeFirstSave = 0;
  for (int i = 0; i < kills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    Writer w;
    ASSERT_TRUE(w.Start(file, background));
    if (i % 2 == 0) {
      // Let it save at least once, then cut it at a random point of its loop.
      for (int waited = 0; !w.ReportedASave() && waited < 5000; waited += 5) w.Pump(5);
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    } else {
      // Anywhere from start-up (loading, restoring) on.
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) * 2));
    }
    int status = w.Kill();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself (status " << status << "): a load found an inconsistent store";
    if (std::filesystem::exists(file + ".tmp") || std::filesystem::exists(file + ".bak.tmp")) ++killedDuringWrite;

    int reported = w.LastReported();
    if (reported < 0) ++killedBeforeFirstSave;
    int floor = std::max(known, reported);

    framework::SettingComponent store;
    store.SetFilePath(file);
    bool loaded = store.Load();
    if (floor == 0 && !loaded) continue;  // killed before the very first save
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(store.LoadedFromBackup()) << "the main file was never torn";
    int n = store.GetInt("Counter", -1);
    ASSERT_GE(n, floor) << "a reported save was lost";
    if (!background) {
      ASSERT_LE(n, floor + 1) << "a round that was never written";
    }
    ASSERT_EQ(crash_round::Check(store, n), "") << "round " << n << " is not whole";
    if (n > floor) ++killedAfterUnreportedSave;
    known = n;
  }
  for (const auto& name : dir.Names()) EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
  EXPECT_GT(known, 0) << "the writer never saved";
  std::cout << "[ crash    ] " << (background ? "writer thread: " : "") << kills << " kills, " << known
            << " rounds saved; killed while writing: " << killedDuringWrite << ", after an unreported save: " << killedAfterUnreportedSave
            << ", before the first save of a run: " << killedBeforeFirstSave << "\n";
}

}  // namespace

TEST(SettingCrashSafety, StoreSurvivesSigkillAtRandomMoments) { KillAtRandomMoments(false, 20240611u); }

// The loop asks for a save as fast as it can, so the writer thread is at work when the kill comes.
TEST(SettingCrashSafety, StoreSurvivesSigkillWhileTheWriterThreadIsBusy) { KillAtRandomMoments(true, 20261224u); }
