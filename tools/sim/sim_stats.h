#pragma once
// The simulator's numbers: one row per run of a session, the spread over sessions per run, and the
// balance checks designers read first.
#include <map>
#include <string>
#include <vector>

namespace sim {

/// One run of one session, as the game's run log wrote it.
struct RunRow {
  long long seed = 0;
  int run = 0;
  std::map<std::string, double> values;  ///< distance, coins, reward, other, spent, purchases, force, ...
  double Get(const std::string& key) const;
};

/// The fields every row carries, in CSV order (derived ones included: earned, best).
const std::vector<std::string>& Fields();

/// Parses one run-log line; false (and `error` set) when it is not a run object.
bool ParseRunLine(const std::string& line, long long seed, RunRow& out, std::string& error);
/// Adds "earned" (coins + reward + other) and "best" (best distance so far in the session) to a
/// session's rows, in run order.
void AddDerived(std::vector<RunRow>& session);

/// Spread of one value over the sessions at one run.
struct Spread {
  int count = 0;
  double min = 0, p25 = 0, median = 0, p75 = 0, max = 0, mean = 0;
};
Spread SpreadOf(std::vector<double> values);
/// Linear-interpolated quantile of sorted values (q in 0..1).
double Quantile(const std::vector<double>& sorted, double q);

/// Per run number: the spread of each field over the sessions that reached that run.
struct RunSummary {
  int run = 0;
  std::map<std::string, Spread> fields;
};
std::vector<RunSummary> Summarise(const std::vector<std::vector<RunRow>>& sessions, int runs);

/// The checks of the economy's early curve, each as a line of text.
std::vector<std::string> BalanceChecks(const std::vector<std::vector<RunRow>>& sessions,
                                       const std::vector<RunSummary>& summary);

}  // namespace sim
