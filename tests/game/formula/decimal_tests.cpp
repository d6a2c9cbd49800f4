// The exact decimal type: precision and rounding, scale, range, division, remainder and the
// conversions from and to binary floating point.
#include <ostream>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/exceptions.h"
#include "game/formula/decimal.h"

namespace Quellar {
namespace {

// Checks a fixed-point decimal type mainly through text: operands are parsed from strings, so no
// binary rounding enters before an operation, and results are compared as text, so the scale
// counts as well as the value. The table rows pass through one operator switch, and two marker
// words in the expected column stand for thrown exceptions. Separate tests cover parsing, raw
// construction, ordering by value and the conversions to and from double, float and integers. The
// cases share no state, so they can run in any order.
Decimal D(const char* text) { return Decimal::Parse(text); }

// Each enumerator selects one operator in Apply. A new one needs a case there too; without it
// Apply hands back its left operand unchanged.
enum class Op { Add, Sub, Mul, Div, Mod };

// The pointers refer to string literals, which live for the whole program, so rows can be copied
// freely without owning their text.
struct ArithmeticCase {
  const char* a;
  Op op;
  const char* b;
  const char* expected;  // exact text, scale included; "overflow" / "divide-by-zero" for failures
};
// Test output names the case, not its bytes.
void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.a << " op " << c.b; }

// Exceptions from the operators pass straight through, which lets the same call serve both the
// value checks and the EXPECT_THROW checks.
Decimal Apply(const Decimal& a, Op op, const Decimal& b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div: return a / b;
    case Op::Mod: return a % b;
  }
  // Reached only for a value outside the enumerators; it gives every path a return value.
  return a;
}

// Holds no state. It ties the three instantiated tables below to a single test body.
class FormulaDecimalArithmeticTest : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(FormulaDecimalArithmeticTest, GivesTheExactTextOrTheError) {
  const ArithmeticCase& c = GetParam();
  // A std::string makes the == below compare characters; two const char* would compare addresses.
  const std::string expected = c.expected;
  const std::string label = std::string(c.a) + " op " + c.b;
  if (expected == "overflow") {
    // Parsing happens inside the checked statement as well, so the operands of a row must be in
    // range themselves. Otherwise D could raise the overflow and the operator would go untested.
    EXPECT_THROW(Apply(D(c.a), c.op, D(c.b)), engine::OverflowException) << label;
  } else if (expected == "divide-by-zero") {
    EXPECT_THROW(Apply(D(c.a), c.op, D(c.b)), engine::DivideByZeroException) << label;
  } else {
    // Comparing text rather than Decimal values matters here, because == treats 2 and 2.00 as
    // equal and would miss a wrong scale.
    EXPECT_EQ(Apply(D(c.a), c.op, D(c.b)).ToString(), expected) << label;
  }
}

// The coefficient can reach 79228162514264337593543950335, which is 2^96 - 1. For 10/3 the 29
// digits at scale 28 still fit, while 100/3 would need about 3.3e29 and so stops at scale 27. Ties
// are seen in units of the last place: 1 unit / 2 = 0.5 goes to 0, and 3 units / 2 = 1.5 goes to
// 2.
INSTANTIATE_TEST_SUITE_P(
    Division, FormulaDecimalArithmeticTest,
    ::testing::Values(
        // Full precision: as many digits as 96 bits and scale 28 allow, the last one rounded.
        ArithmeticCase{"1", Op::Div, "3", "0.3333333333333333333333333333"},
        ArithmeticCase{"10", Op::Div, "3", "3.3333333333333333333333333333"},
        ArithmeticCase{"2", Op::Div, "3", "0.6666666666666666666666666667"},
        ArithmeticCase{"100", Op::Div, "3", "33.333333333333333333333333333"},
        ArithmeticCase{"-1", Op::Div, "3", "-0.3333333333333333333333333333"},
        ArithmeticCase{"1", Op::Div, "-7", "-0.1428571428571428571428571429"},
        // Exact quotients stop as soon as they are exact.
        ArithmeticCase{"7", Op::Div, "2", "3.5"},
        ArithmeticCase{"1", Op::Div, "8", "0.125"},
        ArithmeticCase{"4.00", Op::Div, "2", "2.00"},
        ArithmeticCase{"4", Op::Div, "0.5", "8"},
        ArithmeticCase{"1", Op::Div, "1024", "0.0009765625"},
        // Below the last place: halves to even.
        ArithmeticCase{"0.0000000000000000000000000001", Op::Div, "2", "0.0000000000000000000000000000"},
        ArithmeticCase{"0.0000000000000000000000000003", Op::Div, "2", "0.0000000000000000000000000002"},
        ArithmeticCase{"79228162514264337593543950335", Op::Div, "0.5", "overflow"},
        ArithmeticCase{"1", Op::Div, "0", "divide-by-zero"},
        ArithmeticCase{"0", Op::Div, "0.0", "divide-by-zero"}));

// When the dividend is smaller it is returned rescaled, so 2 % 7.25 gives 2.00. The row with 10^28
// needs a wide intermediate: in units of 10^-28 it is 10^56 % 3 = 1, and 10^56 takes 187 bits, far
// beyond the 96 of a coefficient.
INSTANTIATE_TEST_SUITE_P(
    Remainder, FormulaDecimalArithmeticTest,
    ::testing::Values(
        // The remainder has the sign of the dividend and the larger scale.
        ArithmeticCase{"7", Op::Mod, "-3", "1"}, ArithmeticCase{"-7", Op::Mod, "3", "-1"},
        ArithmeticCase{"-7", Op::Mod, "-3", "-1"}, ArithmeticCase{"7.5", Op::Mod, "2", "1.5"},
        ArithmeticCase{"1", Op::Mod, "0.3", "0.1"}, ArithmeticCase{"-0.5", Op::Mod, "0.2", "-0.1"},
        ArithmeticCase{"2", Op::Mod, "7.25", "2.00"},
        ArithmeticCase{"10000000000000000000000000000", Op::Mod, "0.0000000000000000000000000003",
                       "0.0000000000000000000000000001"},
        ArithmeticCase{"1", Op::Mod, "0", "divide-by-zero"}));

// Rounding has to start from the exact result, once. 7922816251426433759354395033.5 + 0.05 ends in
// 33.55; one decimal would round the coefficient up to 2^96, which does not fit, so the sum drops
// to no decimals and ends in 34. The maximum plus 0.5 is a tie whose even neighbour is 2^96, hence
// overflow, while plus 0.4 rounds back to the maximum. Doubling 2^95 overflows by one, and
// doubling 2^95 - 1 fits.
INSTANTIATE_TEST_SUITE_P(
    AddMultiply, FormulaDecimalArithmeticTest,
    ::testing::Values(
        // Scale of a sum is the larger one; of a product the sum of both.
        ArithmeticCase{"1.10", Op::Add, "2.20", "3.30"}, ArithmeticCase{"0.1", Op::Add, "0.2", "0.3"},
        ArithmeticCase{"1", Op::Sub, "0.001", "0.999"}, ArithmeticCase{"1.0", Op::Mul, "1.0", "1.00"},
        ArithmeticCase{"0.3333333333333333333333333333", Op::Mul, "3", "0.9999999999999999999999999999"},
        ArithmeticCase{"-2", Op::Mul, "0.5", "-1.0"}, ArithmeticCase{"1.5", Op::Sub, "1.5", "0.0"},
        // Results with too many digits are rounded half to even.
        ArithmeticCase{"10000000000000000000000000000", Op::Add, "0.5", "10000000000000000000000000000"},
        ArithmeticCase{"10000000000000000000000000001", Op::Add, "0.5", "10000000000000000000000000002"},
        ArithmeticCase{"10000000000000000000000000000", Op::Add, "0.51", "10000000000000000000000000001"},
        ArithmeticCase{"7922816251426433759354395033.5", Op::Add, "0.05", "7922816251426433759354395034"},
        ArithmeticCase{"0.00000000000001", Op::Mul, "0.000000000000025", "0.0000000000000000000000000002"},
        ArithmeticCase{"0.00000000000001", Op::Mul, "0.000000000000035", "0.0000000000000000000000000004"},
        ArithmeticCase{"1.0000000000000000000000000001", Op::Mul, "1.0000000000000000000000000001",
                       "1.0000000000000000000000000002"},
        ArithmeticCase{"0.0000000000000000000000000001", Op::Mul, "0.1", "0.0000000000000000000000000000"},
        // Beyond the range.
        ArithmeticCase{"79228162514264337593543950335", Op::Add, "1", "overflow"},
        ArithmeticCase{"-79228162514264337593543950335", Op::Sub, "1", "overflow"},
        ArithmeticCase{"79228162514264337593543950335", Op::Add, "0.4", "79228162514264337593543950335"},
        ArithmeticCase{"79228162514264337593543950335", Op::Add, "0.5", "overflow"},
        ArithmeticCase{"39614081257132168796771975168", Op::Mul, "2", "overflow"},
        ArithmeticCase{"39614081257132168796771975167", Op::Mul, "2", "79228162514264337593543950334"}));

TEST(FormulaDecimalTest, ParsingKeepsTheScaleAndRoundsExtraDigitsHalfToEven) {
  EXPECT_EQ(D("1.50").ToString(), "1.50");
  // Surrounding blanks and leading zeros go, but the trailing zero stays because it carries the
  // scale.
  EXPECT_EQ(D(" -0012.340 ").ToString(), "-12.340");
  EXPECT_EQ(D("1,000.5").ToString(), "1000.5");
  EXPECT_EQ(D(".5").ToString(), "0.5");
  EXPECT_EQ(D("0.12345678901234567890123456785").ToString(), "0.1234567890123456789012345678");
  EXPECT_EQ(D("0.12345678901234567890123456795").ToString(), "0.1234567890123456789012345680");
  EXPECT_EQ(D("0.123456789012345678901234567851").ToString(), "0.1234567890123456789012345679");
  EXPECT_EQ(D("79228162514264337593543950335").ToString(), "79228162514264337593543950335");
  // With one decimal the coefficient is exactly the 96-bit maximum, so it still fits. The .56
  // below would round to one more than that, so it loses its last decimal and becomes 34.
  EXPECT_EQ(D("7922816251426433759354395033.54").ToString(), "7922816251426433759354395033.5");
  EXPECT_EQ(D("7922816251426433759354395033.56").ToString(), "7922816251426433759354395034");
  EXPECT_THROW(D("79228162514264337593543950336"), engine::OverflowException);
  // The tie rounds to the even neighbour 2^96, which is out of range, so the error comes after
  // rounding.
  EXPECT_THROW(D("79228162514264337593543950335.5"), engine::OverflowException);
  for (const char* bad : {"", " ", "abc", "1.2.3", "--1", "1e3", ",1", "1 2", "."}) {
    EXPECT_THROW(D(bad), engine::FormatException) << bad;
  }
}

TEST(FormulaDecimalTest, ScaleRangeAndNormalForm) {
  // The first argument is the low 32-bit word, and 28 is the largest scale accepted.
  EXPECT_EQ(Decimal::FromParts(1, 0, 0, false, 28).ToString(), "0.0000000000000000000000000001");
  EXPECT_THROW(Decimal::FromParts(1, 0, 0, false, 29), engine::ArgumentException);
  EXPECT_EQ(Decimal::FromParts(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, true, 0).ToString(), "-79228162514264337593543950335");
  EXPECT_EQ(Decimal::MaxValue().ToString(), "79228162514264337593543950335");
  EXPECT_EQ(D("1.500").Normalize().ToString(), "1.5");
  // Only zeros after the point are dropped; those of a whole number are part of its value.
  EXPECT_EQ(D("100").Normalize().ToString(), "100");
  EXPECT_EQ(D("0.000").Normalize().ToString(), "0");
  // Negation of zero stays an unsigned zero.
  EXPECT_EQ((-D("0.0")).ToString(), "0.0");
  EXPECT_FALSE((-D("0")).IsNegative());
}

TEST(FormulaDecimalTest, ComparesByValue) {
  EXPECT_EQ(D("1.5"), D("1.50"));
  EXPECT_EQ(D("0"), -D("0.00"));
  EXPECT_LT(D("-1"), D("0.5"));
  EXPECT_LT(D("-2"), D("-1.99"));
  // Both operands have the same coefficient and differ only in scale, 0 against 1. Aligning them
  // multiplies the left one by ten, past 96 bits, so the comparison must not be limited to that
  // width.
  EXPECT_GT(D("79228162514264337593543950335"), D("7922816251426433759354395033.5"));
  EXPECT_LT(D("0.0000000000000000000000000001"), D("0.0000000000000000000000000002"));
}

// The expected text is exact, so a leftover trailing zero fails a row just as a wrong digit does.
struct FromDoubleCase {
  double value;
  const char* expected;
};
// Test output names the case, not its bytes.
void PrintTo(const FromDoubleCase& c, std::ostream* os) { *os << c.value; }

class FormulaDecimalFromDoubleTest : public ::testing::TestWithParam<FromDoubleCase> {};

// Doubles pass through their text rounded to 15 significant digits, trailing zeros dropped.
TEST_P(FormulaDecimalFromDoubleTest, RoundsTo15SignificantDigits) {
  EXPECT_EQ(Decimal::FromDouble(GetParam().value).ToString(), GetParam().expected);
}

// 1.4142135623730951 becomes 1.41421356237310 at 15 digits and then loses its zero. 1.5e-28 is
// rounded a second time, to 28 decimals, where the tie goes to the even 2; 1e-30 falls below the
// last place and gives a plain 0.
INSTANTIATE_TEST_SUITE_P(
    Values, FormulaDecimalFromDoubleTest,
    ::testing::Values(FromDoubleCase{0.1, "0.1"}, FromDoubleCase{1.4142135623730951, "1.4142135623731"},
                      FromDoubleCase{-2.5, "-2.5"}, FromDoubleCase{100.0, "100"},
                      FromDoubleCase{1.0 / 3.0, "0.333333333333333"}, FromDoubleCase{2.0 / 3.0, "0.666666666666667"},
                      FromDoubleCase{1e15 + 0.3, "1000000000000000"},
                      FromDoubleCase{123456789012345678.0, "123456789012346000"},
                      FromDoubleCase{1e-5, "0.00001"}, FromDoubleCase{1.5e-28, "0.0000000000000000000000000002"},
                      FromDoubleCase{1e-30, "0"}, FromDoubleCase{0.0, "0"},
                      FromDoubleCase{7.9228162514264e28, "79228162514264000000000000000"}));

TEST(FormulaDecimalTest, DoublesOutsideTheRangeOverflow) {
  // 8e28 lies just above the largest decimal, about 7.92e28. NaN has no decimal form and raises
  // the same exception type as the infinities.
  for (const double v : {8e28, -8e28, std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL}) {
    EXPECT_THROW(Decimal::FromDouble(v), engine::OverflowException) << v;
  }
}

// Singles pass through 7 significant digits.
TEST(FormulaDecimalTest, SinglesRoundTo7SignificantDigits) {
  EXPECT_EQ(Decimal::FromSingle(0.1f).ToString(), "0.1");
  EXPECT_EQ(Decimal::FromSingle(100.0f).ToString(), "100");
  EXPECT_EQ(Decimal::FromSingle(1.0f / 3.0f).ToString(), "0.3333333");
  // A float cannot hold 16777217 and stores 16777216, which at 7 digits reads 16777220.
  EXPECT_EQ(Decimal::FromSingle(16777217.0f).ToString(), "16777220");
  EXPECT_EQ(Decimal::FromSingle(-1.5e-7f).ToString(), "-0.00000015");
  EXPECT_THROW(Decimal::FromSingle(std::numeric_limits<float>::infinity()), engine::OverflowException);
  EXPECT_THROW(Decimal::FromSingle(std::numeric_limits<float>::quiet_NaN()), engine::OverflowException);
}

// Equality is exact on purpose of the contract: a neighbouring double, one unit in the last place
// away, must fail.
TEST(FormulaDecimalTest, ToDoubleIsTheNearestDouble) {
  EXPECT_EQ(D("0.1").ToDouble(), 0.1);
  EXPECT_EQ(D("-3.5").ToDouble(), -3.5);
  EXPECT_EQ(D("0.9999999999999999999999999999").ToDouble(), 1.0);
  EXPECT_EQ(D("0.3333333333333333333333333333").ToDouble(), 1.0 / 3.0);
  // Both sides become 2^96, the double nearest to the maximum.
  EXPECT_EQ(D("79228162514264337593543950335").ToDouble(), 79228162514264337593543950335.0);
  EXPECT_EQ(D("1.4142135623730951").ToDouble(), std::sqrt(2.0));
}

TEST(FormulaDecimalTest, ToIntegerRoundsHalfToEvenWithinTheRange) {
  EXPECT_EQ(D("2.5").ToInt32(), 2);
  EXPECT_EQ(D("3.5").ToInt32(), 4);
  EXPECT_EQ(D("-2.5").ToInt32(), -2);
  EXPECT_EQ(D("2.5000000001").ToInt32(), 3);
  EXPECT_EQ(D("2147483647.4").ToInt32(), 2147483647);
  // The range is checked after rounding: this tie goes to the even -2147483648 and fits, while
  // 2147483647.5 goes to 2147483648 and does not.
  EXPECT_EQ(D("-2147483648.5").ToInt32(), -2147483648);
  EXPECT_THROW(D("2147483647.5").ToInt32(), engine::OverflowException);
  EXPECT_THROW(D("79228162514264337593543950335").ToInt32(), engine::OverflowException);
  EXPECT_EQ(D("-32768.4").ToInt16(), -32768);
  EXPECT_THROW(D("32767.5").ToInt16(), engine::OverflowException);
}

}  // namespace
}  // namespace Quellar
