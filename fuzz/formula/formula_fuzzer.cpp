// Fuzzes the whole formula path: lexing, parsing (with its error recovery), tree conversion and
// evaluation with callbacks that answer with every kind of value. Any failure other than the
// formula language's own errors, and any difference between a fresh and a cached parse, is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/exceptions.h"
#include "game/formula/ecalc_lexer.h"
#include "game/formula/ecalc_parser.h"
#include "game/formula/expression.h"
#include "game/formula/formula_convert.h"
#include "game/formula/formula_text.h"

using namespace Quellar;

namespace {

void AnswerParameter(const std::string& name, ParameterArgs& args) {
  switch (name.size() % 7) {
    case 0: break;  // unanswered: "Parameter was not defined"
    case 1: args.SetResult(FormulaValue(static_cast<int32_t>(name.size() * 37 - 100))); break;
    case 2: args.SetResult(FormulaValue(Decimal::Parse("-12.375"))); break;
    case 3: args.SetResult(FormulaValue(1e300 / static_cast<double>(name.size()))); break;
    case 4: args.SetResult(FormulaValue(100.5f)); break;
    case 5: args.SetResult(FormulaValue::FromUtf8(name)); break;
    default: args.SetResult(FormulaValue(FormulaDateTime(2018, 1, 1))); break;
  }
}

void AnswerFunction(const std::string& name, FunctionArgs& args) {
  if (name.empty() || name[0] != 'F') return;
  Decimal sum;
  for (const auto& p : args.Parameters()) sum = sum + FormulaConvert::ToDecimal(p);
  args.SetResult(FormulaValue(sum));
}

std::string Run(const std::string& text) {
  try {
    Expression e(text);
    e.EvaluateParameter().Add(AnswerParameter);
    e.EvaluateFunction().Add(AnswerFunction);
    e.Parameters()["p"] = FormulaValue(std::make_shared<Expression>("[q] * 2 + [p]"));
    e.Parameters()["n"] = FormulaValue(std::make_shared<Expression>("[x]"));
    const FormulaValue v = e.Evaluate();
    std::string shown = v.ToString() + " " + FormulaValue::KindName(v.Kind());
    if (v.Kind() == FormulaKind::Decimal) {
      // Decimal text must read back to the same value.
      if (Decimal::Parse(v.AsDecimal().ToString()) != v.AsDecimal()) std::abort();
      shown += " " + FormulaConvert::DoubleToString(v.AsDecimal().ToDouble());
    }
    return shown;
  } catch (const engine::GameException& ex) {
    return std::string(ex.Kind()) + ": " + ex.what();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ECalcLexer::SetDiagnosticOutput({});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  ECalcLexer lexer(FormulaText::FromUtf8(text));
  ECalcTokenStream tokens(lexer);
  ECalcParser parser(tokens);
  const auto tree = parser.expression();
  if (parser.HasError()) {
    if (parser.ErrorMessage().empty() || parser.ErrorPosition().rfind("line ", 0) != 0) std::abort();
  } else if (tree == nullptr) {
    std::abort();  // no error, yet no tree
  } else {
    (void)tree->ToStringTree();
  }

  Expression::SetParseCacheEnabled(false);
  const std::string fresh = Run(text);
  Expression::SetParseCacheEnabled(true);
  const std::string first = Run(text);
  const std::string cached = Run(text);
  if (fresh != first || first != cached) std::abort();
  return 0;
}
