// Our full parse + evaluate per call (as CalculatorUtility does it: a new Expression, a parameter
// callback, Evaluate, conversion to float) against muparser's SetExpr + Eval per call, for the
// game's configured formulas. Prints the per-formula ratios after the benchmark table.
//   bench_formula [--benchmark_min_time=0.5]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <muParser.h>

#include "game/formula/ecalc_lexer.h"
#include "game/formula/expression.h"
#include "game/formula/formula_convert.h"

namespace {

// Times each formula three ways, with our parse cache on, with it off, and through muparser, then
// prints the ratios beside both computed values so that a difference in arithmetic shows up. Main
// registers the benchmarks under names built from a prefix and the label. RatioReporter keeps the
// times under those names while the usual table is printed, and main looks them up again, so both
// places must build the names alike. Both sides must also use the same variable values, held once
// in Levels() and once in MuparserVariables.
struct Formula {
  const char* label;
  const char* ours;
  const char* muparser;  // the same arithmetic in muparser's syntax
};

// A change to one spelling needs the same change in the other. For example, oil_time at OilLevel 3
// is 8 + 3 * 0.5 = 9.5, and drag at DragLevel 5 is 0.15 / 1.5 = 0.1.
const Formula kFormulas[] = {
    {"blur_time", "0.0025*[args0]+0.375", "0.0025*args0+0.375"},
    {"power_price", "100*(1.15^[ForceLevel])+50", "100*(1.15^ForceLevel)+50"},
    {"linear_price", "[ForceLevel]*120+3000", "ForceLevel*120+3000"},
    {"oil_time", "8+[OilLevel]*0.5", "8+OilLevel*0.5"},
    {"force", "45+4.5*[ForceLevel]", "45+4.5*ForceLevel"},
    {"force_price", "Min(Round(50*Pow(1.15,[ForceLevel]),0)*10,2000000000)",
     "min(rint(50*(1.15^ForceLevel))*10,2000000000)"},
    {"drag", "0.15/(1+0.1*[DragLevel])", "0.15/(1+0.1*DragLevel)"},
    {"run_money", "Min([Args0]*2,2000000000)", "min(Args0*2,2000000000)"},
};

// Saved levels the callback answers, as the game's settings would.
const std::map<std::string, int>& Levels() {
  static const std::map<std::string, int> levels = {
      {"ForceLevel", 7}, {"OilLevel", 3}, {"DragLevel", 5}, {"Args0", 1234}};
  return levels;
}

// Unknown names answer 0. The lookup is case-sensitive, so "args0" in blur_time is not "Args0" and
// gets 0, matching the muparser variable; both sides give 0.375.
void AnswerFromLevels(const std::string& name, Quellar::ParameterArgs& args) {
  const auto it = Levels().find(name);
  args.SetResult(Quellar::FormulaValue(static_cast<int32_t>(it == Levels().end() ? 0 : it->second)));
}

float OursOnce(const char* text) {
  Quellar::Expression e(text);
  e.EvaluateParameter().Add(AnswerFromLevels);
  return static_cast<float>(Quellar::FormulaConvert::ToDouble(e.Evaluate()));
}

// The cache switch is shared by all expressions, so it is turned back on afterwards for the
// benchmarks and the value column that follow.
void BM_Ours(benchmark::State& state, const Formula* f, bool cached) {
  Quellar::Expression::SetParseCacheEnabled(cached);
  const std::string text = f->ours;
  for (auto _ : state) benchmark::DoNotOptimize(OursOnce(text.c_str()));
  Quellar::Expression::SetParseCacheEnabled(true);
}

struct MuparserVariables {
  double args0 = 0, ForceLevel = 7, OilLevel = 3, DragLevel = 5, Args0 = 1234;
  // The parser keeps the addresses, not the values, so this object must stay alive and in place
  // for as long as the parser evaluates.
  void Define(mu::Parser& p) {
    p.DefineVar("args0", &args0);
    p.DefineVar("ForceLevel", &ForceLevel);
    p.DefineVar("OilLevel", &OilLevel);
    p.DefineVar("DragLevel", &DragLevel);
    p.DefineVar("Args0", &Args0);
  }
};

void BM_Muparser(benchmark::State& state, const Formula* f) {
  mu::Parser parser;
  MuparserVariables vars;
  vars.Define(parser);
  const std::string text = f->muparser;
  for (auto _ : state) {
    // Setting the text again makes Eval parse it anew; without this the loop would time only the
    // evaluation of an already parsed formula.
    parser.SetExpr(text);
    benchmark::DoNotOptimize(parser.Eval());
  }
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      // Skips aggregates such as mean and median, and failed runs. With repetitions under one name
      // the last time wins.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) m_Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
  }
  // 0 means no time was recorded, which main uses to recognise a benchmark that was filtered out.
  double Time(const std::string& name) const {
    const auto it = m_Times.find(name);
    return it == m_Times.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> m_Times;
};

}  // namespace

int main(int argc, char** argv) {
  Quellar::ECalcLexer::SetDiagnosticOutput({});
  for (const auto& f : kFormulas) {
    // The pointer to `f` stays valid until the benchmarks run because the loop refers to the
    // static array itself, not to a copy.
    benchmark::RegisterBenchmark((std::string("Ours/cached/") + f.label).c_str(), BM_Ours, &f, true);
    benchmark::RegisterBenchmark((std::string("Ours/uncached/") + f.label).c_str(), BM_Ours, &f, false);
    benchmark::RegisterBenchmark((std::string("Muparser/") + f.label).c_str(), BM_Muparser, &f);
  }
  // Removes the flags the library knows from argv, so whatever remains is reported as
  // unrecognised.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-14s %12s %12s %12s %10s %10s %14s %14s\n", "formula", "ours_cached", "ours_fresh", "muparser",
              "cached/mu", "fresh/mu", "our value", "muparser value");
  mu::Parser parser;
  MuparserVariables vars;
  vars.Define(parser);
  for (const auto& f : kFormulas) {
    const double cached = reporter.Time(std::string("Ours/cached/") + f.label);
    const double fresh = reporter.Time(std::string("Ours/uncached/") + f.label);
    const double mu = reporter.Time(std::string("Muparser/") + f.label);
    // Also keeps the ratios from dividing by zero. A filter that drops only our benchmarks still
    // prints the row, with 0 for the missing times.
    if (mu <= 0) continue;  // filtered out
    parser.SetExpr(f.muparser);
    std::printf("%-14s %10.0fns %10.0fns %10.0fns %10.2f %10.2f %14.7g %14.7g\n", f.label, cached, fresh, mu,
                cached / mu, fresh / mu, static_cast<double>(OursOnce(f.ours)), parser.Eval());
  }
  benchmark::Shutdown();
  return 0;
}
