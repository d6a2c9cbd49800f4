// Saves the settings store in a loop, raising the round number each time, and reports
// "saved <n>" on stdout only once round n is durable. The crash-safety tests kill it at random moments.
//   setting_crash_writer <file> [rounds] [--background]
// With --background the store writes on its writer thread and the loop asks for the next round at
// once, so the writer is nearly always busy when the kill comes; it reports each round the writer
// finished (rounds asked for while a write was under way are replaced by newer ones, not written).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "crash_round.h"
#include "engine/core/log.h"

namespace {
bool Report(int n) {
  std::string line = "saved " + std::to_string(n) + "\n";
  // Unbuffered: the report must not run ahead of, nor lag behind, the save it announces.
  return ::write(1, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file> [rounds] [--background]\n", argv[0]);
    return 2;
  }
  long rounds = -1;
  bool background = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--background") == 0) background = true;
    else rounds = std::strtol(argv[i], nullptr, 10);
  }
  framework::SettingComponent store;
  store.SetFilePath(argv[1]);
  store.SetWriteInBackground(background);
  store.Load();
  int n = store.GetInt("Counter", 0);
  if (n != 0) {
    std::string wrong = crash_round::Check(store, n);
    if (!wrong.empty()) {
      std::fprintf(stderr, "store loaded inconsistent at round %d: %s\n", n, wrong.c_str());
      return 4;
    }
  }
  std::map<uint64_t, int> roundOfRequest;
  uint64_t reported = 0;
  for (long i = 0; rounds < 0 || i < rounds; ++i) {
    ++n;
    crash_round::Write(store, n);
    if (!store.Save()) return 3;
    if (!background) {
      if (!Report(n)) return 5;
      continue;
    }
    roundOfRequest[store.SaveRequests()] = n;
    store.PollWriter();
    if (store.CompletedSaves() > reported) {
      reported = store.CompletedSaves();
      if (!Report(roundOfRequest[reported])) return 5;
      roundOfRequest.erase(roundOfRequest.begin(), roundOfRequest.upper_bound(reported));
    }
  }
  return store.Flush() ? 0 : 3;
}
