// Saves the settings store in a loop, raising the round number each time, and reports
// "saved <n>" on stdout only after Save() returned. The crash-safety test kills it at random moments.
//   setting_crash_writer <file> [rounds]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "crash_round.h"
#include "engine/core/log.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file> [rounds]\n", argv[0]);
    return 2;
  }
  long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
  framework::SettingComponent store;
  store.SetFilePath(argv[1]);
  store.Load();
  int n = store.GetInt("Counter", 0);
  if (n != 0) {
    std::string wrong = crash_round::Check(store, n);
    if (!wrong.empty()) {
      std::fprintf(stderr, "store loaded inconsistent at round %d: %s\n", n, wrong.c_str());
      return 4;
    }
  }
  for (long i = 0; rounds < 0 || i < rounds; ++i) {
    ++n;
    crash_round::Write(store, n);
    if (!store.Save()) return 3;
    std::string line = "saved " + std::to_string(n) + "\n";
    // Unbuffered: the report must not run ahead of, nor lag behind, the save it announces.
    if (::write(1, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  }
  return 0;
}
