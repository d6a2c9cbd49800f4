// Helpers the run benchmarks share: whether a run is on, the thread's CPU clock, percentiles.
#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

#include "framework/procedure/procedure_component.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"

namespace quellar_bench {

inline bool InRun() {
  return Quellar::ProcedureMain::CurrentRun() != nullptr;
}

inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

inline double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace quellar_bench
