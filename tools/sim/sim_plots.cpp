/*
 * Turns the per-run summaries into a plain text table and has gnuplot draw it. WriteSummaryTable
 * lays out the columns and Column computes their positions, so both depend on the order of
 * Fields() and of the six statistics. DrawPlots writes a script that names its data by relative
 * paths, then runs gnuplot in a child process inside the output folder; summary.dat must already
 * be there by then.
 */
#include "tools/sim/sim_plots.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sim {

namespace {

// The position in this list is the stat argument of Column: 0 is min, 2 the median, 5 the mean.
// WriteSummaryTable writes the values in the same order by hand, so a change here must be made
// there and in kStatCount too.
const char* kStats[] = {"min", "p25", "median", "p75", "max", "mean"};
constexpr int kStatCount = 6;

// gnuplot column of a field's statistic in summary.dat (column 1 is the run).
int Column(const std::string& field, int stat) {
  // Each field takes six columns after the run. The median of "distance", field 0, is 2 + 0 * 6 +
  // 2 = column 4, and that of "best", field 1, is column 10. An unknown name gives column 1, so a
  // misspelt field plots the run number instead of failing.
  const auto& fields = Fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == field) return 2 + static_cast<int>(i) * kStatCount + stat;
  return 1;
}

// gnuplot string literal.
std::string Quote(const std::string& s) {
  // Titles can hold the name of the user's config file, so quotes and backslashes are escaped to
  // keep them from ending the string or being read as escapes.
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Bands (min-max, quartiles) and the median of one field, with the baseline's median dashed.
void Band(std::ostream& gp, const std::string& png, const std::string& field, const std::string& ylabel,
          const std::string& title, bool baseline) {
  // gnuplot paints in the order listed, so the widest band comes first and the quartiles and the
  // median line stay visible on top of it.
  gp << "set output " << Quote(png) << "\n"
     << "set title " << Quote(title) << "\nset ylabel " << Quote(ylabel) << "\n"
     << "plot 'summary.dat' using 1:" << Column(field, 0) << ":" << Column(field, 4)
     << " with filledcurves lc rgb '#d6e4f0' title 'min-max', \\\n"
     << "     'summary.dat' using 1:" << Column(field, 1) << ":" << Column(field, 3)
     << " with filledcurves lc rgb '#8fb4d9' title 'quartiles', \\\n"
     << "     'summary.dat' using 1:" << Column(field, 2) << " with linespoints lw 2 pt 7 ps 0.5 lc rgb '#1f4e79' "
     << "title 'median'";
  if (baseline)
    gp << ", \\\n     'baseline.dat' using 1:" << Column(field, 2)
       << " with lines dt 2 lw 2 lc rgb '#c0392b' title 'baseline median'";
  gp << "\n";
}

}  // namespace

bool WriteSummaryTable(const std::string& path, const std::vector<RunSummary>& summary) {
  std::ofstream out(path);
  // gnuplot skips lines that start with #, so the heading is there for human readers only.
  out << "# run";
  for (const std::string& f : Fields())
    for (const char* s : kStats) out << ' ' << f << '_' << s;
  out << '\n';
  for (const RunSummary& r : summary) {
    out << r.run;
    for (const std::string& f : Fields()) {
      // at() throws if a field is missing, so every summary must hold all of Fields(), as
      // Summarise fills them.
      const Spread& s = r.fields.at(f);
      out << ' ' << s.min << ' ' << s.p25 << ' ' << s.median << ' ' << s.p75 << ' ' << s.max << ' ' << s.mean;
    }
    out << '\n';
  }
  return static_cast<bool>(out);
}

bool DrawPlots(const std::string& dir, const std::string& baselineTable, const std::string& title,
               std::string& error) {
  bool baseline = !baselineTable.empty();
  if (baseline) {
    // The earlier table is copied in so that the script can be run again from this folder alone.
    // Streaming an empty file sets the failure bit on the copy, so an empty baseline is refused
    // like a missing one.
    std::ifstream in(baselineTable);
    std::ofstream copy(dir + "/baseline.dat");
    copy << in.rdbuf();
    if (!in || !copy) {
      error = "the baseline table '" + baselineTable + "' could not be read";
      return false;
    }
  }
  std::ofstream gp(dir + "/plots.gp");
  gp << "# Drawn by quellar-sim; run again with: cd <this folder> && gnuplot plots.gp\n"
     << "set terminal pngcairo size 1000,600 font 'sans,11'\n"
     << "set grid\nset key top left\nset xlabel 'run'\nset style fill solid 1.0 noborder\n";
  Band(gp, "distance.png", "distance", "metres", title + ": distance per run", baseline);
  Band(gp, "best.png", "best", "metres", title + ": best distance so far", baseline);
  Band(gp, "money.png", "earned", "coins earned in the run", title + ": money earned per run", baseline);
  Band(gp, "level.png", "level", "player level", title + ": player level after each run", baseline);
  gp << "set output 'upgrades.png'\nset title " << Quote(title + ": upgrade levels (median)") << "\n"
     << "set ylabel 'level'\n"
     << "plot 'summary.dat' using 1:" << Column("force", 2) << " with lines lw 2 title 'Force', \\\n"
     << "     'summary.dat' using 1:" << Column("drag", 2) << " with lines lw 2 title 'Drag', \\\n"
     << "     'summary.dat' using 1:" << Column("oil", 2) << " with lines lw 2 title 'Oil', \\\n"
     << "     'summary.dat' using 1:" << Column("offline", 2) << " with lines lw 2 title 'OffLine', \\\n"
     << "     'summary.dat' using 1:" << Column("cars", 2) << " with steps lw 2 dt 3 title 'cars owned'\n";
  // Means are stacked here rather than medians, because the means of the parts add up to the mean
  // income while medians need not. Only every fifth run gets a tick label: 5, 10, 15.
  gp << "set output 'income.png'\nset title " << Quote(title + ": income by source (mean over sessions)") << "\n"
     << "set ylabel 'coins'\nset style data histograms\nset style histogram rowstacked\nset boxwidth 0.8\n"
     << "set xtics out nomirror\n"
     << "plot 'summary.dat' using " << Column("coins", 5) << ":xtic(int($1)%5==0 ? sprintf('%d',$1) : '') "
     << "lc rgb '#e1a32b' title 'road coins', \\\n"
     << "     '' using " << Column("reward", 5) << " lc rgb '#2e86c1' title 'run reward', \\\n"
     << "     '' using " << Column("other", 5) << " lc rgb '#7d3c98' title 'other (offline, tasks, login)'\n";
  // Closed before the fork, so that gnuplot finds the whole script on disk and a failed last write
  // shows in the check below.
  gp.close();
  if (!gp) {
    error = "plots.gp could not be written";
    return false;
  }
  // gnuplot runs in the output folder so that the script's relative names hold.
  pid_t pid = fork();
  if (pid == 0) {
    // Only the child changes directory, so the simulator's own working directory stays as it was.
    if (chdir(dir.c_str()) != 0) _exit(127);
    int log = open("gnuplot.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
    }
    execlp("gnuplot", "gnuplot", "plots.gp", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // Waits until gnuplot is done. A failed fork, a death by signal and a non-zero code, including
  // 127 when gnuplot could not be started, all end in the same message.
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "gnuplot failed (is gnuplot-nox installed? see " + dir + "/gnuplot.log)";
    return false;
  }
  return true;
}

}  // namespace sim
