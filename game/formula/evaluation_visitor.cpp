/*
 * Computes the value of a formula by walking its expression tree. Each Visit leaves its value in
 * the shared field result, and Evaluate moves it out, so an operand has to be held in a local
 * before the next one is evaluated. Parameters come from the table first and from the callback
 * otherwise; functions go the other way round, the callback first and the built-ins after it. Two
 * limits bound the work: a step count per visitor and a nesting depth per thread, both ending the
 * evaluation with an EvaluationException.
 */
#include "game/formula/evaluation_visitor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "engine/core/exceptions.h"
#include "game/formula/expression.h"
#include "game/formula/formula_convert.h"
#include "game/formula/formula_exceptions.h"

namespace Quellar {

using namespace FormulaConvert;

namespace {

enum class Builtin {
  Abs,
  Acos,
  Asin,
  Atan,
  Ceiling,
  Cos,
  Exp,
  Floor,
  IEEERemainder,
  Log,
  Log10,
  Pow,
  Round,
  Sign,
  Sin,
  Sqrt,
  Tan,
  Max,
  Min,
  If,
};

// One built-in: arity is the exact number of arguments accepted, and countMessage is the text
// thrown for any other number.
struct BuiltinInfo {
  Builtin id;
  size_t arity;
  const char* countMessage;
};

// Built on first use and kept for the process.
const std::unordered_map<std::string_view, BuiltinInfo>& Builtins() {
  // Names are matched with case, so "if" is found and "If" is not. The string_view keys point at
  // literals, which live as long as the table.
  static const std::unordered_map<std::string_view, BuiltinInfo> table = {
      {"Abs", {Builtin::Abs, 1, "Abs() takes exactly 1 argument"}},
      {"Acos", {Builtin::Acos, 1, "Acos() takes exactly 1 argument"}},
      {"Asin", {Builtin::Asin, 1, "Asin() takes exactly 1 argument"}},
      {"Atan", {Builtin::Atan, 1, "Atan() takes exactly 1 argument"}},
      {"Ceiling", {Builtin::Ceiling, 1, "Ceiling() takes exactly 1 argument"}},
      {"Cos", {Builtin::Cos, 1, "Cos() takes exactly 1 argument"}},
      {"Exp", {Builtin::Exp, 1, "Exp() takes exactly 1 argument"}},
      {"Floor", {Builtin::Floor, 1, "Floor() takes exactly 1 argument"}},
      {"IEEERemainder", {Builtin::IEEERemainder, 2, "IEEERemainder() takes exactly 2 arguments"}},
      {"Log", {Builtin::Log, 2, "Log() takes exactly 2 arguments"}},
      {"Log10", {Builtin::Log10, 1, "Log10() takes exactly 1 argument"}},
      {"Pow", {Builtin::Pow, 2, "Pow() takes exactly 2 arguments"}},
      {"Round", {Builtin::Round, 2, "Round() takes exactly 2 arguments"}},
      {"Sign", {Builtin::Sign, 1, "Sign() takes exactly 1 argument"}},
      {"Sin", {Builtin::Sin, 1, "Sin() takes exactly 1 argument"}},
      {"Sqrt", {Builtin::Sqrt, 1, "Sqrt() takes exactly 1 argument"}},
      {"Tan", {Builtin::Tan, 1, "Tan() takes exactly 1 argument"}},
      {"Max", {Builtin::Max, 2, "Max() takes exactly 2 arguments"}},
      {"Min", {Builtin::Min, 2, "Min() takes exactly 2 arguments"}},
      {"if", {Builtin::If, 3, "if() takes exactly 3 arguments"}},
  };
  return table;
}

// Counted per thread, not per visitor, so the levels of a formula nested in a parameter add to
// those of the formula that uses it.
thread_local int t_Depth = 0;

struct DepthGuard {
  DepthGuard() {
    if (++t_Depth > EvaluationVisitor::MaxDepth) {
      // The destructor does not run when a constructor throws, so the increment is undone here;
      // otherwise the thread would keep a lost level for later formulas.
      --t_Depth;
      throw EvaluationException("Formula evaluation nested too deeply");
    }
  }
  ~DepthGuard() { --t_Depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// Halves to even, on the exact binary value.
double RoundToPlaces(double value, int places) {
  if (!std::isfinite(value)) return value;
  if (places == 0) {
    double f = std::floor(value);
    const double diff = value - f;  // exact
    // 2.5 has floor 2, which is even, and stays 2; 3.5 has floor 3 and goes up to 4. For -2.5 the
    // floor is -3, which is odd, so the result is -2.
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    // Keeps the sign of a negative value that rounds to zero, so -0.5 gives -0.0.
    return f == 0.0 ? std::copysign(0.0, value) : f;
  }
  // Doubles this large have no fractional part. The test also bounds the text below: a sign, 16
  // digits, the point and at most 15 places fit easily in the buffer.
  if (std::fabs(value) >= 1e16) return value;  // already integral
  char buf[64];
  // Printing rounds the stored binary value, not the decimal one typed: 2.675 is stored slightly
  // below that, so two places give 2.67.
  std::snprintf(buf, sizeof buf, "%.*f", places, value);
  return std::strtod(buf, nullptr);
}

// Logarithm of a to newBase, as in 8 to base 2 giving about 3. The special bases are settled
// first, because the plain quotient would give an infinity for 8 to base 1 and a zero for 8 to
// base 0 or infinity, where this returns NaN.
double LogToBase(double a, double newBase) {
  if (std::isnan(a)) return a;
  if (std::isnan(newBase)) return newBase;
  if (newBase == 1.0) return std::numeric_limits<double>::quiet_NaN();
  if (a != 1.0 && (newBase == 0.0 || newBase == HUGE_VAL)) return std::numeric_limits<double>::quiet_NaN();
  return std::log(a) / std::log(newBase);
}

}  // namespace

EvaluationVisitor::EvaluationVisitor() : parameters(std::make_shared<ParameterTable>()) {}

// A null table is replaced by an empty one, because Visit(Parameter) dereferences parameters
// without a check.
void EvaluationVisitor::SetParameters(std::shared_ptr<ParameterTable> table) {
  parameters = table ? std::move(table) : std::make_shared<ParameterTable>();
}

// Counts visits, not nodes. Abs(1) takes three steps when the built-in runs: one for the call and
// two for the literal, which is evaluated twice.
void EvaluationVisitor::Step() {
  if (++m_Steps > MaxSteps) {
    throw EvaluationException("Formula is too complex to evaluate (more than " + std::to_string(MaxSteps) +
                              " steps)");
  }
}

FormulaValue EvaluationVisitor::Evaluate(const LogicalExpression& expression) {
  expression.Accept(*this);
  // Moving empties result, so every Visit that returns normally must have set it.
  return std::move(result);
}

void EvaluationVisitor::OnEvaluateFunction(const std::string& name, FunctionArgs& args) {
  m_EvaluateFunction.Invoke(name, args);
}

void EvaluationVisitor::OnEvaluateParameter(const std::string& name, ParameterArgs& args) {
  m_EvaluateParameter.Invoke(name, args);
}

void EvaluationVisitor::Visit(const LogicalExpression&) {
  throw NotImplementedException("The method or operation is not implemented.");
}

void EvaluationVisitor::Visit(const Value& expression) {
  Step();
  result = expression.Read();
}

void EvaluationVisitor::Visit(const Parameter& expression) {
  Step();
  const std::string& name = expression.Name();
  const auto it = parameters->find(name);
  if (it != parameters->end()) {
    // An Expression entry with a null pointer is not evaluated; it falls to the branch that
    // returns the stored value as it is.
    if (it->second.Kind() == FormulaKind::Expression && it->second.AsExpression()) {
      // Bounds parameters whose formulas refer to each other in a circle, which would otherwise
      // recurse until the stack ran out.
      DepthGuard depth;
      // Copied first: the nested formula's callbacks may change the table.
      const std::shared_ptr<Expression> nested = it->second.AsExpression();
      // The nested formula gets the same table and callbacks, so it sees the same parameters as
      // the outer one.
      result = nested->Evaluate(parameters, m_EvaluateFunction, m_EvaluateParameter);
    } else {
      result = it->second;
    }
    return;
  }
  // The callback is asked only for names the table lacks; if it supplies no result either, the
  // evaluation fails.
  ParameterArgs args;
  OnEvaluateParameter(name, args);
  if (!args.HasResult()) throw FormulaArgumentException("Parameter was not defined", name);
  result = args.Result();
}

void EvaluationVisitor::Visit(const UnaryExpression& expression) {
  Step();
  DepthGuard depth;
  const FormulaValue operand = Evaluate(expression.Expression());
  if (expression.Type() == UnaryExpressionType::Negate) {
    result = FormulaValue(-ToDecimal(operand));
  } else {
    // Any type other than Negate is treated as logical not.
    result = FormulaValue(!ToBoolean(operand));
  }
}

void EvaluationVisitor::Visit(const BinaryExpresssion& expression) {
  Step();
  DepthGuard depth;
  // Both sides are always evaluated; And/Or only skip converting the right one.
  const FormulaValue left = Evaluate(expression.LeftExpression());
  const FormulaValue right = Evaluate(expression.RightExpression());
  switch (expression.Type()) {
    // A false left side therefore hides a right value that ToBoolean would reject, but not an
    // exception thrown while evaluating the right side.
    case BinaryExpressionType::And: result = FormulaValue(ToBoolean(left) && ToBoolean(right)); return;
    case BinaryExpressionType::Or: result = FormulaValue(ToBoolean(left) || ToBoolean(right)); return;
    case BinaryExpressionType::Equal: result = FormulaValue(CompareValues(left, right) == 0); return;
    case BinaryExpressionType::NotEqual: result = FormulaValue(CompareValues(left, right) != 0); return;
    case BinaryExpressionType::Lesser: result = FormulaValue(CompareValues(left, right) < 0); return;
    case BinaryExpressionType::LesserOrEqual: result = FormulaValue(CompareValues(left, right) <= 0); return;
    case BinaryExpressionType::Greater: result = FormulaValue(CompareValues(left, right) > 0); return;
    case BinaryExpressionType::GreaterOrEqual: result = FormulaValue(CompareValues(left, right) >= 0); return;
    case BinaryExpressionType::Plus: {
      // The left side is converted in its own statement because C++ does not fix the order of the
      // operands of +; if both conversions fail, the left one is reported. The other arithmetic
      // cases do the same.
      const Decimal a = ToDecimal(left);
      result = FormulaValue(a + ToDecimal(right));
      return;
    }
    case BinaryExpressionType::Minus: {
      const Decimal a = ToDecimal(left);
      result = FormulaValue(a - ToDecimal(right));
      return;
    }
    case BinaryExpressionType::Times: {
      const Decimal a = ToDecimal(left);
      result = FormulaValue(a * ToDecimal(right));
      return;
    }
    case BinaryExpressionType::Div: {
      const Decimal a = ToDecimal(left);
      result = FormulaValue(a / ToDecimal(right));
      return;
    }
    case BinaryExpressionType::Modulo: {
      const Decimal a = ToDecimal(left);
      result = FormulaValue(a % ToDecimal(right));
      return;
    }
    case BinaryExpressionType::Pow: {
      // The one operator computed in double; the other arithmetic ones use Decimal.
      const double a = ToDouble(left);
      result = FormulaValue(std::pow(a, ToDouble(right)));
      return;
    }
  }
}

void EvaluationVisitor::Visit(const Function& expression) {
  Step();
  DepthGuard depth;
  const auto& arguments = expression.Expressions();
  std::vector<FormulaValue> values;
  values.reserve(arguments.size());
  // The callback receives finished values, so every argument is evaluated before it is known who
  // handles the call.
  for (const auto& argument : arguments) values.push_back(Evaluate(*argument));
  FunctionArgs args;
  args.SetParameters(std::move(values));
  OnEvaluateFunction(expression.Identifier(), args);
  // A result from the callback wins over a built-in of the same name and skips its argument count
  // check.
  if (args.HasResult()) {
    result = args.Result();
    return;
  }
  const auto& table = Builtins();
  const auto it = table.find(expression.Identifier());
  if (it == table.end()) throw FormulaArgumentException("Function not found", expression.Identifier());
  const BuiltinInfo& info = it->second;
  // Must come before the switch, where the arguments are indexed without a bounds check. It counts
  // arguments, not values, since values has been moved from.
  if (arguments.size() != info.arity) throw FormulaArgumentException(info.countMessage, expression.Identifier());

  // The built-ins evaluate their arguments again, converting each as it comes.
  const auto number = [&](size_t i) { return ToDouble(Evaluate(*arguments[i])); };
  const auto decimal = [&](size_t i) { return ToDecimal(Evaluate(*arguments[i])); };
  switch (info.id) {
    case Builtin::Abs: result = FormulaValue(decimal(0).Abs()); return;
    // Input outside the domain of these math functions gives NaN, not an exception, as with
    // Acos(2) or Sqrt(-1).
    case Builtin::Acos: result = FormulaValue(std::acos(number(0))); return;
    case Builtin::Asin: result = FormulaValue(std::asin(number(0))); return;
    case Builtin::Atan: result = FormulaValue(std::atan(number(0))); return;
    case Builtin::Ceiling: result = FormulaValue(std::ceil(number(0))); return;
    case Builtin::Cos: result = FormulaValue(std::cos(number(0))); return;
    case Builtin::Exp: result = FormulaValue(std::exp(number(0))); return;
    case Builtin::Floor: result = FormulaValue(std::floor(number(0))); return;
    case Builtin::IEEERemainder: {
      const double a = number(0);
      // The quotient is rounded to the nearest integer, so the result can be negative: 5 and 3
      // give 5 - 2*3 = -1.
      result = FormulaValue(std::remainder(a, number(1)));
      return;
    }
    case Builtin::Log: {
      const double a = number(0);
      result = FormulaValue(LogToBase(a, number(1)));
      return;
    }
    case Builtin::Log10: result = FormulaValue(std::log10(number(0))); return;
    case Builtin::Pow: {
      const double a = number(0);
      result = FormulaValue(std::pow(a, number(1)));
      return;
    }
    case Builtin::Round: {
      const double a = number(0);
      const int16_t places = ToInt16(Evaluate(*arguments[1]));
      // RoundToPlaces relies on this range for its buffer. Zero is allowed and rounds to a whole
      // number.
      if (places < 0 || places > 15) {
        throw ArgumentOutOfRangeException("Rounding digits must be between 0 and 15, inclusive.", "digits");
      }
      result = FormulaValue(RoundToPlaces(a, places));
      return;
    }
    case Builtin::Sign: {
      const double a = number(0);
      // NaN fails both comparisons below and would otherwise come out as 0.
      if (std::isnan(a)) throw ArithmeticException("Function does not accept floating point Not-a-Number values.");
      result = FormulaValue(static_cast<int32_t>(a > 0 ? 1 : (a < 0 ? -1 : 0)));
      return;
    }
    case Builtin::Sin: result = FormulaValue(std::sin(number(0))); return;
    case Builtin::Sqrt: result = FormulaValue(std::sqrt(number(0))); return;
    case Builtin::Tan: result = FormulaValue(std::tan(number(0))); return;
    case Builtin::Max: {
      const Decimal a = decimal(0);
      const Decimal b = decimal(1);
      // A tie returns the first argument, here and in Min.
      result = FormulaValue(a >= b ? a : b);
      return;
    }
    case Builtin::Min: {
      const Decimal a = decimal(0);
      const Decimal b = decimal(1);
      result = FormulaValue(a <= b ? a : b);
      return;
    }
    case Builtin::If: {
      const bool condition = ToBoolean(Evaluate(*arguments[0]));
      // Both branches are evaluated whatever the condition, so an exception in the branch not
      // chosen still ends the evaluation. Each is held in a local because the next Evaluate
      // overwrites result.
      FormulaValue whenTrue = Evaluate(*arguments[1]);
      FormulaValue whenFalse = Evaluate(*arguments[2]);
      result = condition ? std::move(whenTrue) : std::move(whenFalse);
      return;
    }
  }
}

}  // namespace Quellar
