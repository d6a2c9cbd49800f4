// What a save costs the frame that asks for it: the durable write done at once on the main thread
// (temporary file, two flushes, backup link, rename, folder flush), against the same store handing a
// copy of its values to its writer thread. The store holds what a player's save holds after some days
// of play (about fifty keys). Each iteration is one coin: money + 1, then save. p50 and p99 of the
// calls are reported as counters (microseconds), besides Google Benchmark's mean.
//
//   build/bench/setting/bench_setting --benchmark_repetitions=3
//
// The folder is taken from QUELLAR_BENCH_DIR, else the system's temporary folder; a tmpfs folder makes
// the flushes free and the comparison meaningless, so the run says which file system it used.
#include <benchmark/benchmark.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/setting/setting_component.h"

namespace {

constexpr long kTmpfsMagic = 0x01021994;

std::string BenchFolder() {
  const char* env = std::getenv("QUELLAR_BENCH_DIR");
  std::filesystem::path base = env ? env : std::filesystem::temp_directory_path().string();
  std::filesystem::path dir = base / ("quellar-setting-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

void FillLikeAPlayersSave(framework::SettingComponent& s) {
  s.SetString("Setting.Language", "English");
  for (const char* group : {"Music", "Sound", "UISound"}) {
    s.SetBool(std::string("Setting.") + group + "Muted", false);
    s.SetFloat(std::string("Setting.") + group + "Volume", 1.0f);
  }
  for (const char* key : {"GameMoney", "GameDiamond", "GameMAXDis", "GameLevel", "UserCarId", "ForceLevel",
                          "DragLevel", "OilLevel", "OffLineLevel", "Guide_1", "Guide_2", "Guide_3", "dayLoginCount"})
    s.SetInt(key, 17);
  for (int car = 10001; car <= 10012; ++car) s.SetInt("CarId_" + std::to_string(car), 1);
  for (int n = 1; n <= 5; ++n) {
    s.SetInt("TaskFinishType" + std::to_string(n), n);
    s.SetInt("FinishTask" + std::to_string(n), 0);
  }
  for (int n = 1; n <= 3; ++n) s.SetInt("Task" + std::to_string(n), 100 + n);
  for (const char* key : {"GameLastOutTime", "GetFreeDiamondTime"}) s.SetString(key, "2026-03-10 10:00:00");
  for (const char* key : {"dayLoginDate", "TaskChangeTime", "trebleDate"}) s.SetString(key, "2026-03-10");
  s.SetBool("FirstGame", true);
  s.SetBool("ShareFirst", false);
}

void Percentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_CoinSave(benchmark::State& state, bool background, bool change) {
  const std::string dir = BenchFolder();
  struct statfs fs {};
  const bool tmpfs = ::statfs(dir.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kTmpfsMagic;
  {
    framework::SettingComponent s;
    s.SetFilePath(dir + "/settings.json");
    s.SetWriteInBackground(background);
    FillLikeAPlayersSave(s);
    s.Flush();
    std::vector<double> micros;
    int money = 0;
    for (auto _ : state) {
      auto start = std::chrono::steady_clock::now();
      s.SetInt("GameMoney", change ? ++money : 0);
      s.Save();
      s.PollWriter();  // as the store's Update does once a frame
      micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    s.Flush();
    Percentiles(state, micros);
  }
  state.SetLabel(tmpfs ? "tmpfs (flushes cost nothing here)" : "disk");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_SaveOnTheMainThread(benchmark::State& state) { BM_CoinSave(state, false, true); }
void BM_SaveHandedToTheWriterThread(benchmark::State& state) { BM_CoinSave(state, true, true); }
void BM_SaveWithNothingChanged(benchmark::State& state) { BM_CoinSave(state, true, false); }

}  // namespace

BENCHMARK(BM_SaveOnTheMainThread)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_SaveHandedToTheWriterThread)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_SaveWithNothingChanged)->Unit(benchmark::kMicrosecond)->Iterations(3000);

BENCHMARK_MAIN();
