/*
 * Reads the game's run log and boils it down to figures for tables, plots and balance checks.
 * ParseRunLine turns one JSON line into a row, and AddDerived then sorts a session and adds the
 * values computed from several logged ones. Only after that can Summarise gather each run across
 * the sessions, and BalanceChecks combine the sessions with that summary into lines of text.
 * Fields() fixes the column order shared by every table.
 */
#include "tools/sim/sim_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>

namespace sim {

namespace {

// Every key here is required: ParseRunLine rejects a line that lacks one. The order matters as
// well, since Fields() inserts its derived names by position and the table columns follow from it.
const std::vector<std::string> kLogged = {"distance", "coins",   "reward",  "other", "spent",
                                          "purchases", "force",  "drag",    "oil",   "offline",
                                          "cars",      "level",  "moneyAfter", "diamonds", "seconds",
                                          "driveFrames", "roadFrames"};

// Four significant digits, so 12.3456 prints as 12.35 and 1234567 as 1.235e+06.
std::string Format(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

double MedianOf(std::vector<double> v) { return v.empty() ? 0.0 : SpreadOf(std::move(v)).median; }

}  // namespace

double RunRow::Get(const std::string& key) const {
  // A missing key reads as 0 and is not added, so a misspelt name gives zeros rather than an
  // error.
  auto it = values.find(key);
  return it == values.end() ? 0.0 : it->second;
}

const std::vector<std::string>& Fields() {
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> f = kLogged;
    // "earned" goes in first, at 4, while the positions are still those of kLogged; then "best" at
    // 1 shifts the rest. The result begins distance, best, coins, reward, other, earned, spent.
    f.insert(f.begin() + 4, "earned");
    f.insert(f.begin() + 1, "best");
    return f;
  }();
  return fields;
}

bool ParseRunLine(const std::string& line, long long seed, RunRow& out, std::string& error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(line);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!j.is_object() || !j.contains("run") || !j["run"].is_number_integer()) {
    error = "no run number";
    return false;
  }
  // From here on the row is overwritten, so a later failure leaves it partly filled; it is usable
  // only when true is returned.
  out = RunRow{};
  out.seed = seed;
  out.run = j["run"].get<int>();
  for (const std::string& key : kLogged) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) {
      error = "no number '" + key + "'";
      return false;
    }
    double v = it->get<double>();
    if (!std::isfinite(v)) {
      error = "'" + key + "' is not finite";
      return false;
    }
    out.values[key] = v;
  }
  return true;
}

void AddDerived(std::vector<RunRow>& session) {
  // The sort is needed because best is a running maximum: distances 120, 90, 150 give 120, 120,
  // 150 only in run order. BalanceChecks relies on the same order.
  std::sort(session.begin(), session.end(), [](const RunRow& a, const RunRow& b) { return a.run < b.run; });
  double best = 0;
  for (RunRow& r : session) {
    best = std::max(best, r.Get("distance"));
    r.values["best"] = best;
    r.values["earned"] = r.Get("coins") + r.Get("reward") + r.Get("other");
  }
}

// Interpolates between neighbours; the input must be sorted ascending. For 10, 20, 30, 40 and q =
// 0.25, pos is 0.75, so lo is 0, t is 0.75 and the result 17.5. Capping hi keeps q = 1 on the last
// element.
double Quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0.0;
  double pos = q * static_cast<double>(sorted.size() - 1);
  size_t lo = static_cast<size_t>(std::floor(pos));
  size_t hi = std::min(lo + 1, sorted.size() - 1);
  double t = pos - static_cast<double>(lo);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * t;
}

// Takes its own copy, so sorting does not disturb the caller's order. For no values it returns
// with a count of 0, which Summarise uses to spot runs nobody played.
Spread SpreadOf(std::vector<double> values) {
  Spread s;
  s.count = static_cast<int>(values.size());
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  s.min = values.front();
  s.max = values.back();
  s.p25 = Quantile(values, 0.25);
  s.median = Quantile(values, 0.5);
  s.p75 = Quantile(values, 0.75);
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

std::vector<RunSummary> Summarise(const std::vector<std::vector<RunRow>>& sessions, int runs) {
  std::vector<RunSummary> out;
  for (int run = 1; run <= runs; ++run) {
    RunSummary s;
    s.run = run;
    for (const std::string& f : Fields()) {
      std::vector<double> values;
      // Rows are matched by run number, not position, so a session that stopped early or lost a
      // line simply adds nothing to that run.
      for (const auto& session : sessions)
        for (const RunRow& r : session)
          if (r.run == run) values.push_back(r.Get(f));
      s.fields[f] = SpreadOf(std::move(values));
    }
    // Every field collects from the same rows, so the count of one speaks for all. Runs without
    // rows are left out, and an index into the result need not equal run - 1.
    if (s.fields["distance"].count > 0) out.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> BalanceChecks(const std::vector<std::vector<RunRow>>& sessions,
                                       const std::vector<RunSummary>& summary) {
  std::vector<std::string> lines;
  // Each list but car gets one value per session that has rows; empty sessions are skipped and do
  // not count in n.
  std::vector<double> level2, rises, ratio, dry, car;
  int withCar = 0;
  for (const auto& session : sessions) {
    if (session.empty()) continue;
    double firstLevel2 = -1, firstCar = -1;
    int rose = 0, stretch = 0, longest = 0;
    double worstRatio = 0;
    for (size_t i = 0; i < session.size(); ++i) {
      const RunRow& r = session[i];
      if (firstLevel2 < 0 && r.Get("level") >= 2) firstLevel2 = r.run;
      if (firstCar < 0 && r.Get("cars") > 1) firstCar = r.run;
      // Compares with the best up to the previous run. The first run has nothing to beat, which
      // leaves nine chances in runs 1 to 10.
      if (i > 0 && r.run <= 10 && r.Get("distance") > session[i - 1].Get("best")) ++rose;
      // Purchases are those of the break before a run: a run without any means nothing was bought.
      stretch = r.Get("purchases") > 0 ? 0 : stretch + 1;
      // The first run lengthens a stretch but cannot be the longest alone. Purchases of 0, 0, 3, 0
      // give stretches of 1, 2, 0, 1 and a longest of 2.
      if (i > 0) longest = std::max(longest, stretch);
      // Needs five earlier runs. After incomes of 80, 100, 120, 90 and 110 the median is 100, so a
      // run that earns 250 scores 2.5. A median of 0 is skipped to avoid dividing by it.
      if (i >= 5) {
        std::vector<double> before;
        for (size_t k = i - 5; k < i; ++k) before.push_back(session[k].Get("earned"));
        double m = MedianOf(before);
        if (m > 0) worstRatio = std::max(worstRatio, r.Get("earned") / m);
      }
    }
    level2.push_back(firstLevel2 < 0 ? 1e9 : firstLevel2);
    rises.push_back(rose);
    ratio.push_back(worstRatio);
    dry.push_back(longest);
    // Only sessions that got a second car enter the list, so its median says nothing about the
    // others; withCar is printed beside it for that reason.
    if (firstCar > 0) {
      ++withCar;
      car.push_back(firstCar);
    }
  }
  const int n = static_cast<int>(level2.size());
  auto runText = [](double v) { return v >= 1e9 ? std::string("never") : "run " + Format(v); };
  Spread l2 = SpreadOf(level2);
  lines.push_back("level 2 reached: " + runText(l2.median) + " (median of " + std::to_string(n) +
                  " sessions; earliest " + runText(l2.min) + ", latest " + runText(l2.max) + ")");
  Spread rs = SpreadOf(rises);
  lines.push_back("best distance beaten in runs 2-10: " + Format(rs.median) + " of 9 (median; fewest " +
                  Format(rs.min) + ", most " + Format(rs.max) + ")");
  // The same on the curve the plots draw: the median best distance over the sessions, run by run.
  int medianRose = 0, medianRuns = 0;
  // Counts the comparisons made, so a simulation of 6 runs reports "of 5".
  for (size_t i = 1; i < summary.size() && summary[i].run <= 10; ++i) {
    ++medianRuns;
    if (summary[i].fields.at("best").median > summary[i - 1].fields.at("best").median) ++medianRose;
  }
  if (medianRuns > 0)
    lines.push_back("median best distance rising in runs 2-10: " + std::to_string(medianRose) + " of " +
                    std::to_string(medianRuns));
  Spread ra = SpreadOf(ratio);
  lines.push_back("largest run income / median of the five runs before it: " + Format(ra.median) +
                  "x (median session), " + Format(ra.max) + "x (worst session)");
  Spread dr = SpreadOf(dry);
  lines.push_back("longest stretch of runs with nothing bought before them: " + Format(dr.median) +
                  " (median), " + Format(dr.max) + " (worst session)");
  lines.push_back("a second car: " + std::to_string(withCar) + " of " + std::to_string(n) + " sessions" +
                  (car.empty() ? std::string() : ", median at run " + Format(MedianOf(car))));
  if (!summary.empty()) {
    const RunSummary& last = summary.back();
    lines.push_back("after run " + std::to_string(last.run) + ": median level " +
                    Format(last.fields.at("level").median) + ", median best distance " +
                    Format(last.fields.at("best").median) + " m, median money " +
                    Format(last.fields.at("moneyAfter").median));
    // Sums the mean of each run, so every run weighs the same however many sessions reached it.
    double coins = 0, reward = 0, other = 0;
    for (const RunSummary& s : summary) {
      coins += s.fields.at("coins").mean;
      reward += s.fields.at("reward").mean;
      other += s.fields.at("other").mean;
    }
    double drive = 0, road = 0;
    for (const auto& session : sessions)
      for (const RunRow& r : session) {
        drive += r.Get("driveFrames");
        road += r.Get("roadFrames");
      }
    if (drive > 0)
      lines.push_back("on the road: " + Format(100 * road / drive) + "% of the frames driven on the ground");
    double total = coins + reward + other;
    if (total > 0)
      lines.push_back("income by source: road coins " + Format(100 * coins / total) + "%, run reward " +
                      Format(100 * reward / total) + "%, other " + Format(100 * other / total) + "%");
  }
  return lines;
}

}  // namespace sim
