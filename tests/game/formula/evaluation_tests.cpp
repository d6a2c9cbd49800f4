// Evaluation of formulas: result kinds, conversions, built-ins, callbacks, parameter tables and
// the errors raised.
#include <ostream>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "game/formula/evaluation_visitor.h"
#include "game/formula/expression.h"
#include "game/formula/formula_convert.h"
#include "game/formula/formula_exceptions.h"
#include "game/formula/logical_expression.h"
#include "tests/game/formula/formula_test_support.h"

namespace Quellar {
namespace {

using FormulaTest::DiagnosticCapture;

// "value (Kind)" with Decimals in their shortest form, or "Kind: message" for a failure.
std::string Outcome(const std::string& text) {
  // Construction and evaluation share one try block, so an error becomes text the same way
  // whichever of the two raises it. Exceptions not derived from GameException escape and fail the
  // test.
  try {
    Expression e(text);
    const FormulaValue v = e.Evaluate();
    // Normalizing means these tables do not check the scale of a Decimal: 1.50 shows as 1.5. Tests
    // that care about scale call AsDecimal().ToString() directly.
    const std::string shown =
        v.Kind() == FormulaKind::Decimal ? v.AsDecimal().Normalize().ToString() : v.ToString();
    return shown + " (" + FormulaValue::KindName(v.Kind()) + ")";
  } catch (const engine::GameException& ex) {
    return std::string(ex.Kind()) + ": " + ex.what();
  }
}

// The outcome must match the whole string that Outcome builds, so the kind and the wording of a
// message count as much as the value.
struct EvaluationCase {
  const char* input;
  const char* outcome;
};
// Test output names the case, not its bytes.
void PrintTo(const EvaluationCase& c, std::ostream* os) { *os << c.input; }

class FormulaEvaluationTest : public ::testing::TestWithParam<EvaluationCase> {
 protected:
  // As a member it is constructed before the test body and destroyed after it, so it spans the
  // whole evaluation. Some rows, such as 1+$2, give a value and still emit a diagnostic line,
  // which this table does not compare.
  DiagnosticCapture m_Diagnostics;
};

TEST_P(FormulaEvaluationTest, GivesTheValueAndKindOrTheError) {
  EXPECT_EQ(Outcome(GetParam().input), GetParam().outcome) << GetParam().input;
}

// Arithmetic on two integer literals gives a Decimal, while ^ gives a Double. Comparison converts
// the right side to the kind of the left: in 2 = 2.5 the 2.5 rounds half to even to 2 and matches,
// but in 2.5 = 2 nothing is lost and the sides differ. Unary minus binds tighter than ^, so -2^2
// is 4. In 2^0.5*100 the Double enters Decimal at 15 digits, as 1.4142135623731. Whole-number
// literals must fit an Int32 and are not widened.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormulaEvaluationTest,
    ::testing::Values(
        EvaluationCase{"1+2", "3 (Decimal)"}, EvaluationCase{"7/2", "3.5 (Decimal)"},
        EvaluationCase{"1/3*3", "0.9999999999999999999999999999 (Decimal)"},
        EvaluationCase{"7%-3", "1 (Decimal)"}, EvaluationCase{"-7%3", "-1 (Decimal)"},
        EvaluationCase{"2^10", "1024 (Double)"}, EvaluationCase{"2^0.5*100", "141.42135623731 (Decimal)"},
        EvaluationCase{"-2^2", "4 (Double)"},
        EvaluationCase{"1/0", "DivideByZeroException: Attempted to divide by zero."},
        EvaluationCase{"0.1+0.2 = 0.3", "true (Boolean)"}, EvaluationCase{"2 = 2.5", "true (Boolean)"},
        EvaluationCase{"2.5 = 2", "false (Boolean)"}, EvaluationCase{"3 = 2.5", "false (Boolean)"},
        EvaluationCase{"'1'+'2'", "3 (Decimal)"},
        EvaluationCase{"'abc'+1", "FormatException: Input string 'abc' was not in a correct format."},
        EvaluationCase{"'b' > 'a'", "true (Boolean)"}, EvaluationCase{"true and 1", "true (Boolean)"},
        EvaluationCase{"false and [x]", "ArgumentException: Parameter was not defined"},
        EvaluationCase{"Max(2, 3.5)", "3.5 (Decimal)"}, EvaluationCase{"Round(2.5, 0)", "2 (Double)"},
        EvaluationCase{"Round(2.5)", "ArgumentException: Round() takes exactly 2 arguments"},
        EvaluationCase{"abs(1)", "ArgumentException: Function not found"},
        EvaluationCase{"if(1 > 2, 10, 20)", "20 (Integer)"},
        EvaluationCase{"Sqrt(-1)*2", "OverflowException: Value was either too large or too small for a Decimal."},
        EvaluationCase{"2147483648", "OverflowException: Value was either too large or too small for an Int32."},
        EvaluationCase{"Sign(-0.5)", "-1 (Integer)"}));

// Power groups from the left: 2^3^2 is 8^2 = 64, not 2^9 = 512. Operands convert to Decimal first,
// so true counts as 1 and '2' as a number, while a date cannot be cast. The large literal is
// written with .0 because as a whole number it would already fail the Int32 limit, before the
// addition under test.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, FormulaEvaluationTest,
    ::testing::Values(
        EvaluationCase{"10/3", "3.3333333333333333333333333333 (Decimal)"},
        EvaluationCase{"2/3", "0.6666666666666666666666666667 (Decimal)"},
        EvaluationCase{"1/3", "0.3333333333333333333333333333 (Decimal)"},
        EvaluationCase{"7%2", "1 (Decimal)"}, EvaluationCase{"1%0", "DivideByZeroException: Attempted to divide by zero."},
        EvaluationCase{"1--1", "2 (Decimal)"}, EvaluationCase{"2*-3", "-6 (Decimal)"},
        EvaluationCase{"-'2'", "-2 (Decimal)"}, EvaluationCase{".5 + 1", "1.5 (Decimal)"},
        EvaluationCase{"2^-1", "0.5 (Double)"}, EvaluationCase{"2^3^2", "64 (Double)"},
        EvaluationCase{"(-8)^(1/3)", "NaN (Double)"}, EvaluationCase{"2147483647", "2147483647 (Integer)"},
        EvaluationCase{"true + true", "2 (Decimal)"}, EvaluationCase{"0.1 * 3", "0.3 (Decimal)"},
        EvaluationCase{"79228162514264337593543950335.0 + 1",
                       "OverflowException: Value was either too large or too small for a Decimal."},
        EvaluationCase{"#2018-01-01# + 1", "InvalidCastException: Invalid cast from 'DateTime' to 'Decimal'."},
        EvaluationCase{"'x' * 2", "FormatException: Input string 'x' was not in a correct format."}));

// With an Integer on the left, 3.5 rounds to 4 and 1.5 to 2, so 4 = 3.5 and 2 <= 1.5 both hold.
// With a String on the left the right side becomes text and keeps its scale, so '2.5' differs from
// 2.50. Strings are not ordered by character code: 'a' comes before 'B', and lower case before
// upper when the letters match. NaN equals itself and sorts below numbers, unlike the C++
// operators. In 1 < 2 = true the < is applied first.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, FormulaEvaluationTest,
    ::testing::Values(
        // The right operand takes the kind of the left one.
        EvaluationCase{"3 = 3.5", "false (Boolean)"}, EvaluationCase{"4 = 3.5", "true (Boolean)"},
        EvaluationCase{"2 < '3'", "true (Boolean)"},
        EvaluationCase{"2 < '3.5'", "FormatException: Input string '3.5' was not in a correct format."},
        EvaluationCase{"2.5 = '2.50'", "true (Boolean)"}, EvaluationCase{"'2.5' = 2.50", "false (Boolean)"},
        EvaluationCase{"2^0.5 = 1.4142135623730951", "true (Boolean)"},
        EvaluationCase{"1 <> 2", "true (Boolean)"}, EvaluationCase{"1 != 1", "false (Boolean)"},
        EvaluationCase{"2 >= 2.4", "true (Boolean)"}, EvaluationCase{"2 <= 1.5", "true (Boolean)"},
        EvaluationCase{"true = 'TRUE'", "true (Boolean)"}, EvaluationCase{"false < true", "true (Boolean)"},
        EvaluationCase{"true = 'yes'", "FormatException: String 'yes' was not recognized as a valid Boolean."},
        EvaluationCase{"'a' < 'B'", "true (Boolean)"}, EvaluationCase{"'abc' = 'ABC'", "false (Boolean)"},
        EvaluationCase{"'abc' < 'ABC'", "true (Boolean)"}, EvaluationCase{"'true' = true", "true (Boolean)"},
        EvaluationCase{"#2018-01-01# < #2018-01-02 00:00:01#", "true (Boolean)"},
        EvaluationCase{"#2018-01-01# = '2018-01-01 00:00:00'", "true (Boolean)"},
        EvaluationCase{"#2018-01-01# = 1", "InvalidCastException: Invalid cast from 'Integer' to 'DateTime'."},
        EvaluationCase{"Sqrt(-1) = Sqrt(-1)", "true (Boolean)"},
        EvaluationCase{"Sqrt(-1) < 0", "true (Boolean)"}, EvaluationCase{"1 < 2 = true", "true (Boolean)"}));

// Not binds tighter than and: (not true) and false is false, whereas not (true and false) would be
// true. Numbers convert by being nonzero, which makes NaN true.
INSTANTIATE_TEST_SUITE_P(
    Logic, FormulaEvaluationTest,
    ::testing::Values(
        EvaluationCase{"not 0", "true (Boolean)"}, EvaluationCase{"!1", "false (Boolean)"},
        EvaluationCase{"not true and false", "false (Boolean)"}, EvaluationCase{"1 or 0", "true (Boolean)"},
        EvaluationCase{"0 || 0.0", "false (Boolean)"}, EvaluationCase{"Sqrt(-1) and true", "true (Boolean)"},
        // The right side is evaluated even when the left decides; only its conversion is skipped.
        EvaluationCase{"true or [x]", "ArgumentException: Parameter was not defined"},
        EvaluationCase{"true or 'maybe'", "true (Boolean)"},
        EvaluationCase{"false or 'maybe'", "FormatException: String 'maybe' was not recognized as a valid Boolean."},
        EvaluationCase{"not 'x'", "FormatException: String 'x' was not recognized as a valid Boolean."}));

INSTANTIATE_TEST_SUITE_P(
    Literals, FormulaEvaluationTest,
    ::testing::Values(
        EvaluationCase{"'it\\'s'", "it's (String)"}, EvaluationCase{"'\\u0041\\u00e9'", "A\xC3\xA9 (String)"},
        EvaluationCase{"#2018-01-01#", "2018-01-01 00:00:00 (DateTime)"},
        EvaluationCase{"#2020/2/29 13:05:09#", "2020-02-29 13:05:09 (DateTime)"},
        EvaluationCase{"#2019-02-29#", "FormatException: String '2019-02-29' was not recognized as a valid DateTime."},
        EvaluationCase{"1.50", "1.5 (Decimal)"}, EvaluationCase{"false", "false (Boolean)"},
        EvaluationCase{"--1", "EvaluationException: no viable alternative at input '-' line 1:1"},
        EvaluationCase{"   ", "EvaluationException: no viable alternative at input '<EOF>' line 1:3"},
        EvaluationCase{"1 $ 2", "EvaluationException: mismatched input '2' expecting EOF line 1:4"},
        EvaluationCase{"1+$2", "3 (Decimal)"}));

// IEEERemainder takes the nearest quotient, ties to even: 7/2 = 3.5 goes to 4, and 7 - 8 = -1.
// Round(2.675, 2) is 2.67 because the stored double lies just below 2.675; scaling by 100 in
// double would reach 267.5 and give 2.68. The digit count is converted to Int16 before its range
// is checked, so 3.5 becomes 4 and 40000 overflows instead of reporting the 0 to 15 limit. In the
// last row 50 * 1.15^10 is about 202.28, which rounds to 202 and gives 2020.
INSTANTIATE_TEST_SUITE_P(
    Builtins, FormulaEvaluationTest,
    ::testing::Values(
        EvaluationCase{"Abs(-2.5)", "2.5 (Decimal)"}, EvaluationCase{"Acos(1)", "0 (Double)"},
        EvaluationCase{"Asin(0)", "0 (Double)"}, EvaluationCase{"Atan(0)", "0 (Double)"},
        EvaluationCase{"Ceiling(1.2)", "2 (Double)"}, EvaluationCase{"Cos(0)", "1 (Double)"},
        EvaluationCase{"Exp(0)", "1 (Double)"}, EvaluationCase{"Floor(-1.2)", "-2 (Double)"},
        EvaluationCase{"IEEERemainder(5, 2)", "1 (Double)"}, EvaluationCase{"IEEERemainder(7, 2)", "-1 (Double)"},
        EvaluationCase{"IEEERemainder(10, 3)", "1 (Double)"}, EvaluationCase{"Log(8, 2)", "3 (Double)"},
        EvaluationCase{"Log(5, 1)", "NaN (Double)"}, EvaluationCase{"Log10(1000)", "3 (Double)"},
        EvaluationCase{"Pow(2, 0.5)", "1.4142135623730951 (Double)"}, EvaluationCase{"Round(3.5, 0)", "4 (Double)"},
        EvaluationCase{"Round(-2.5, 0)", "-2 (Double)"}, EvaluationCase{"Round(2.675, 2)", "2.67 (Double)"},
        EvaluationCase{"Round(0.125, 2)", "0.12 (Double)"}, EvaluationCase{"Round(0.375, 2)", "0.38 (Double)"},
        EvaluationCase{"Round(1.23456, 3.5)", "1.2346 (Double)"},
        EvaluationCase{"Round(1, 16)",
                       "ArgumentOutOfRangeException: Rounding digits must be between 0 and 15, inclusive."},
        EvaluationCase{"Round(1, -1)",
                       "ArgumentOutOfRangeException: Rounding digits must be between 0 and 15, inclusive."},
        EvaluationCase{"Round(1, 40000)", "OverflowException: Value was either too large or too small for an Int16."},
        EvaluationCase{"Sign(0)", "0 (Integer)"}, EvaluationCase{"Sign('7')", "1 (Integer)"},
        EvaluationCase{"Sign(Sqrt(-1))",
                       "ArithmeticException: Function does not accept floating point Not-a-Number values."},
        EvaluationCase{"Sin(0)", "0 (Double)"}, EvaluationCase{"Sqrt(16)", "4 (Double)"},
        EvaluationCase{"Sqrt(-1)", "NaN (Double)"}, EvaluationCase{"Tan(0)", "0 (Double)"},
        EvaluationCase{"Min(2, 3.5)", "2 (Decimal)"}, EvaluationCase{"Max(-1, -1.5)", "-1 (Decimal)"},
        EvaluationCase{"if(true, 'a', 1)", "a (String)"}, EvaluationCase{"if('false', 1, 2.5)", "2.5 (Decimal)"},
        EvaluationCase{"if(1, 2)", "ArgumentException: if() takes exactly 3 arguments"},
        EvaluationCase{"IF(1, 2, 3)", "ArgumentException: Function not found"},
        EvaluationCase{"max(1, 2)", "ArgumentException: Function not found"},
        EvaluationCase{"Max(1)", "ArgumentException: Max() takes exactly 2 arguments"},
        EvaluationCase{"Abs()", "ArgumentException: Abs() takes exactly 1 argument"},
        EvaluationCase{"IEEERemainder(1)", "ArgumentException: IEEERemainder() takes exactly 2 arguments"},
        EvaluationCase{"Min(Round(50*Pow(1.15, 10), 0)*10, 2000000000)", "2020 (Decimal)"}));

// ---------------------------------------------------------------------------------------------

TEST(FormulaExpressionTest, EmptyTextIsRefusedAtOnce) {
  // The cast gives both list elements the type const char*; with a bare nullptr the element type
  // of the list could not be deduced.
  for (const char* text : {"", static_cast<const char*>(nullptr)}) {
    try {
      Expression e(text);
      // FAIL returns from the test, so an accepted empty formula is reported here instead of
      // passing without a check.
      FAIL() << "accepted an empty formula";
    } catch (const FormulaArgumentException& ex) {
      EXPECT_STREQ(ex.what(), "Expression can't be empty");
      EXPECT_EQ(ex.ParamName(), "expression");
    }
  }
  // Blanks pass the constructor; the syntax error for them shows up on evaluation, as the row with
  // three blanks in the Literals table expects.
  EXPECT_NO_THROW(Expression("   "));
}

TEST(FormulaExpressionTest, ArgumentErrorsNameTheParameterOrFunction) {
  // Both return statements must deduce the same type, which is why the fallback is an explicit
  // std::string and not a literal. Only FormulaArgumentException is caught, so a different error
  // escapes and fails the test.
  const auto nameOf = [](const char* text) {
    try {
      Expression(text).Evaluate();
    } catch (const FormulaArgumentException& ex) {
      return ex.ParamName();
    }
    return std::string("<no error>");
  };
  // The name is reported without its brackets, and a number in brackets is a name like any other.
  EXPECT_EQ(nameOf("1 + [Speed]"), "Speed");
  EXPECT_EQ(nameOf("[7]"), "7");
  EXPECT_EQ(nameOf("abs(1)"), "abs");
}

// Callbacks run in the order they were added, and each one is called for each name even when an
// earlier one has answered. Evaluation itself does not stop at the first answer.
TEST(FormulaExpressionTest, ParameterCallbacksAnswerInOrderAndFirstOneWins) {
  Expression e("[a] * 2 + [b]");
  std::vector<std::string> calls;
  e.EvaluateParameter().Add([&](const std::string& name, ParameterArgs& args) {
    calls.push_back("first:" + name);
    if (name == "a") args.SetResult(FormulaValue(int32_t{20}));
  });
  e.EvaluateParameter().Add([&](const std::string& name, ParameterArgs& args) {
    calls.push_back("second:" + name);
    // The first answer survives only because this callback looks before it writes.
    if (!args.HasResult()) args.SetResult(FormulaValue(2.5f));
  });
  const FormulaValue v = e.Evaluate();
  ASSERT_EQ(v.Kind(), FormulaKind::Decimal);
  // 20 * 2 + 2.5 = 42.5; an overwritten [a] would give 2.5 * 2 + 2.5 = 7.5.
  EXPECT_EQ(v.AsDecimal().ToString(), "42.5");
  EXPECT_EQ(calls, (std::vector<std::string>{"first:a", "second:a", "first:b", "second:b"}));
}

TEST(FormulaExpressionTest, RemovedCallbacksAreNotCalled) {
  Expression e("[x]");
  // Add returns the handle that Remove needs later.
  const auto id = e.EvaluateParameter().Add([](const std::string&, ParameterArgs& args) {
    args.SetResult(FormulaValue(int32_t{1}));
  });
  // Evaluating before the removal proves that the callback was in use. The second evaluation must
  // then fail, which also shows that the earlier result is not kept.
  EXPECT_EQ(e.Evaluate().AsInteger(), 1);
  EXPECT_TRUE(e.EvaluateParameter().Remove(id));
  EXPECT_THROW(e.Evaluate(), FormulaArgumentException);
}

TEST(FormulaExpressionTest, BuiltinsEvaluateTheirArgumentsTwice) {
  int reads = 0;
  // Captures the counter by reference, so one callback can serve both formulas below while the
  // counter is reset between them.
  const auto count = [&](const std::string&, ParameterArgs& args) {
    ++reads;
    args.SetResult(FormulaValue(int32_t{-3}));
  };
  Expression builtin("Abs([x])");
  builtin.EvaluateParameter().Add(count);
  EXPECT_EQ(builtin.Evaluate().AsDecimal().ToString(), "3");
  // The count is part of the contract: a callback with side effects notices the second read.
  EXPECT_EQ(reads, 2);

  // A function a callback answers sees its arguments evaluated once.
  reads = 0;
  Expression custom("Twice([x])");
  custom.EvaluateParameter().Add(count);
  std::vector<FormulaKind> kinds;
  custom.EvaluateFunction().Add([&](const std::string& name, FunctionArgs& args) {
    // Returning without a result leaves the function unanswered by this callback.
    if (name != "Twice") return;
    for (const auto& p : args.Parameters()) kinds.push_back(p.Kind());
    // The parameters arrive as values already evaluated, so reading one again does not call the
    // parameter callback. Here -3 becomes the Decimal -3 and is doubled to -6.
    args.SetResult(FormulaValue(FormulaConvert::ToDecimal(args.Parameters()[0]) * Decimal(2)));
  });
  EXPECT_EQ(custom.Evaluate().AsDecimal().ToString(), "-6");
  EXPECT_EQ(reads, 1);
  // The argument keeps the kind the parameter callback gave it; no conversion to Decimal happens
  // on the way.
  EXPECT_EQ(kinds, std::vector<FormulaKind>{FormulaKind::Integer});
}

TEST(FormulaExpressionTest, FunctionCallbacksMayOverrideBuiltins) {
  Expression e("Abs(-1) + Sqrt(4)");
  // Function callbacks are consulted before the built-ins. Abs is answered with 40 and its own
  // argument does not matter, while Sqrt gets no result and falls back to the built-in 2, which
  // makes 42.
  e.EvaluateFunction().Add([](const std::string& name, FunctionArgs& args) {
    if (name == "Abs") args.SetResult(FormulaValue(int32_t{40}));
  });
  EXPECT_EQ(e.Evaluate().AsDecimal().ToString(), "42");
}

TEST(FormulaExpressionTest, ParameterTableValuesAndFormulas) {
  Expression e("[a] + [b] * [c]");
  e.Parameters()["a"] = FormulaValue(int32_t{1});
  // A formula stored as a value is evaluated when its name is looked up. Its [d] is found in the
  // table of the outer formula, since it has no entry of its own.
  e.Parameters()["c"] = FormulaValue(std::make_shared<Expression>("[d] * 2"));
  e.Parameters()["d"] = FormulaValue(1.5);
  // The nested formula uses the outer table, and the outer callbacks after its own.
  e.EvaluateParameter().Add([](const std::string& name, ParameterArgs& args) {
    if (name == "b") args.SetResult(FormulaValue(int32_t{10}));
  });
  // [c] is 1.5 * 2 = 3.0, times 10 is 30.0, plus 1 is 31.0. The one decimal comes from 1.5 and is
  // kept through each step.
  EXPECT_EQ(e.Evaluate().AsDecimal().ToString(), "31.0");
  // Names are case-sensitive.
  Expression upper("[A]");
  upper.Parameters()["a"] = FormulaValue(int32_t{1});
  EXPECT_THROW(upper.Evaluate(), FormulaArgumentException);
}

// A formula that reads itself through the table fails cleanly instead of recursing forever.
TEST(FormulaExpressionTest, SelfReferenceThroughTheTableFails) {
  auto table = std::make_shared<ParameterTable>();
  auto a = std::make_shared<Expression>("[b] + 1");
  auto b = std::make_shared<Expression>("[a] + 1");
  (*table)["a"] = FormulaValue(a);
  (*table)["b"] = FormulaValue(b);
  // Only this formula is given the table. The other one has none of its own and finds [a] through
  // the formula that evaluates it, which closes the loop.
  a->SetParameters(table);
  // The specific type matters: the loop must end in a catchable EvaluationException, not in a
  // stack overflow or a missing parameter error.
  EXPECT_THROW(a->Evaluate(), EvaluationException);
  table->clear();  // break the ownership cycle
}

TEST(FormulaExpressionTest, EvaluationStepsAreBounded) {
  // Built-ins evaluate their arguments twice, so nesting doubles the work per level.
  std::string text;
  // Forty levels are shallow for parsing, but at two evaluations per level the innermost literal
  // would be reached 2^40 times, about 10^12. The limit must therefore count the work done and not
  // just the depth.
  for (int i = 0; i < 40; ++i) text += "Abs(";
  text += "1" + std::string(40, ')');
  try {
    Expression(text).Evaluate();
    FAIL() << "evaluated 2^40 nodes";
  } catch (const EvaluationException& ex) {
    // Only a fragment of the message is checked, so the rest of its wording may change.
    EXPECT_NE(std::string(ex.what()).find("too complex"), std::string::npos) << ex.what();
  }
}

TEST(FormulaExpressionTest, BareBaseNodeIsNotImplemented) {
  // The base class can be instantiated, so a node type that lacks its own Accept compiles and
  // fails only when visited.
  LogicalExpression bare;
  EvaluationVisitor visitor;
  try {
    bare.Accept(visitor);
    FAIL();
  } catch (const NotImplementedException& ex) {
    EXPECT_STREQ(ex.what(), "The method or operation is not implemented.");
  }
  try {
    // A null tree is refused up front with the parameter's name.
    LogicalExpression::Create(nullptr);
    FAIL();
  } catch (const FormulaArgumentException& ex) {
    EXPECT_EQ(ex.ParamName(), "tree");
  }
}

// The C++ literals double each backslash, so the formula text in the third check is a quote, two
// backslashes, n and a quote. The pair collapses to one backslash and the n after it stays a
// letter; a second pass over the result would wrongly turn the two into a line feed.
TEST(FormulaExpressionTest, ExtractStringReplacesEscapesWithoutRescanning) {
  EXPECT_EQ(LogicalExpression::extractString(u"'a\\nb'"), u"a\nb");
  EXPECT_EQ(LogicalExpression::extractString(u"'\\r\\t\\''"), u"\r\t'");
  EXPECT_EQ(LogicalExpression::extractString(u"'\\\\n'"), u"\\n");
  EXPECT_EQ(LogicalExpression::extractString(u"'\\u0041\\u00E9\\uD83D'"), u"A\u00e9\xD83D");
  // The outer quotes are always removed, so an empty literal gives empty text.
  EXPECT_EQ(LogicalExpression::extractString(u"''"), u"");
}

// The parse cache must not change what a caller sees: values, errors and diagnostic lines.
TEST(FormulaExpressionTest, ParseCacheKeepsBehaviourIdentical) {
  // The order matters, because the checks at the end refer to entries 1 and 3 by index. The list
  // mixes formulas that succeed, succeed with a diagnostic, and fail.
  const std::vector<std::string> texts = {"0.0025*[x]+0.375", "1+$2", "1 $ 2", "'a", "Round(2.5)", "--1"};
  const auto run = [&](bool cached) {
    // The switch is static and so applies to the whole process. The cached run comes last, which
    // leaves the cache enabled for tests that follow.
    Expression::SetParseCacheEnabled(cached);
    std::vector<std::string> seen;
    // The second round repeats the same texts, so with the cache on it can be served from entries
    // made in the first.
    for (int round = 0; round < 2; ++round) {
      for (const auto& text : texts) {
        // A fresh capture for each text, created before the Expression, catches lines emitted
        // while parsing and keeps them apart from those of other texts.
        DiagnosticCapture capture;
        Expression e(text);
        e.EvaluateParameter().Add([](const std::string&, ParameterArgs& args) {
          args.SetResult(FormulaValue(int32_t{100}));
        });
        std::string line;
        try {
          line = e.Evaluate().ToString();
        } catch (const engine::GameException& ex) {
          line = std::string(ex.Kind()) + ": " + ex.what();
        }
        // Diagnostics join the compared line, so a formula taken from the cache has to report the
        // same ones as a freshly parsed one.
        for (const auto& d : capture.Lines()) line += " | " + d;
        seen.push_back(line);
      }
    }
    return seen;
  };
  const auto uncached = run(false);
  const auto cached = run(true);
  EXPECT_EQ(cached, uncached);
  // Fixed expectations for the uncached run guard against both runs being wrong in the same way.
  EXPECT_EQ(uncached[1], "3 | line 1:2 no viable alternative at character '$'");
  EXPECT_EQ(uncached[3], "EvaluationException: no viable alternative at input '<EOF>' line 1:2 | line 1:2 "
                         "mismatched character '<EOF>' expecting '\\''");
}

TEST(FormulaConvertTest, TextForms) {
  using FormulaConvert::DoubleToString;
  // A Double prints with all 17 digits it needs here, while Decimal::FromDouble keeps only 15 of
  // the same value.
  EXPECT_EQ(DoubleToString(1.4142135623730951), "1.4142135623730951");
  EXPECT_EQ(DoubleToString(1e22), "1E+22");
  EXPECT_EQ(DoubleToString(-HUGE_VAL), "-Infinity");
  EXPECT_EQ(FormulaConvert::SingleToString(0.625f), "0.625");
  EXPECT_EQ(FormulaValue(true).ToString(), "true");
  // ToString keeps the scale; the shorter form in the tables above comes from Outcome.
  EXPECT_EQ(FormulaValue(Decimal::Parse("1.50")).ToString(), "1.50");
}

TEST(FormulaConvertTest, StringsReadAsNumbersIntegersAndBooleans) {
  using namespace FormulaConvert;
  // Blanks, group commas and an exponent are accepted together: 1234.5 * 10 = 12345.
  EXPECT_EQ(ToDouble(FormulaValue::FromUtf8(" 1,234.5e1 ")), 12345.0);
  EXPECT_TRUE(std::isnan(ToDouble(FormulaValue::FromUtf8("NaN"))));
  EXPECT_EQ(ToDouble(FormulaValue::FromUtf8("-Infinity")), -HUGE_VAL);
  // Text too large for a double becomes infinity, whereas the integer conversions below throw.
  EXPECT_EQ(ToDouble(FormulaValue::FromUtf8("1e400")), HUGE_VAL);
  EXPECT_THROW(ToDouble(FormulaValue::FromUtf8("1e")), engine::FormatException);
  EXPECT_EQ(ToInt16(FormulaValue::FromUtf8(" -12 ")), -12);
  EXPECT_THROW(ToInt16(FormulaValue::FromUtf8("40000")), engine::OverflowException);
  // Text with a fraction is refused for integers, while the Double 2.5 further down is rounded
  // half to even to 2.
  EXPECT_THROW(ToInt32(FormulaValue::FromUtf8("1.5")), engine::FormatException);
  EXPECT_TRUE(ToBoolean(FormulaValue::FromUtf8(" TrUe ")));
  EXPECT_TRUE(ToBoolean(FormulaValue(std::nan(""))));
  EXPECT_EQ(ToInt32(FormulaValue(2.5)), 2);
  EXPECT_EQ(ToInt32(FormulaValue(-3.5f)), -4);
  EXPECT_THROW(ToInt32(FormulaValue(std::nan(""))), engine::OverflowException);
  // A string wrapped as an object is not treated as formula text: the failure is an invalid cast,
  // not a format error.
  EXPECT_THROW(ToDecimal(FormulaValue::FromObject(std::string("thing"))), engine::InvalidCastException);
}

}  // namespace
}  // namespace Quellar
