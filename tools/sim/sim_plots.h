#pragma once
// PNG plots of a simulation, drawn by gnuplot from a table the simulator writes beside them.
#include <string>
#include <vector>

#include "tools/sim/sim_stats.h"

namespace sim {

/// Writes DIR/summary.dat (one line per run: min, p25, median, p75, max, mean of every field).
bool WriteSummaryTable(const std::string& path, const std::vector<RunSummary>& summary);

/// Writes DIR/plots.gp and runs gnuplot on it: distance.png, money.png, level.png, upgrades.png,
/// income.png. `baselineTable` (a summary.dat of an earlier simulation, may be empty) is drawn as
/// dashed medians for comparison. `title` heads every plot. False with `error` set when gnuplot failed.
bool DrawPlots(const std::string& dir, const std::string& baselineTable, const std::string& title,
               std::string& error);

}  // namespace sim
