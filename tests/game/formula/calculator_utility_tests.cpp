// The game's binding of formulas: saved settings and the argument list answer bracketed
// parameters, everything else is 0, and the value comes back as a float.
#include <ostream>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/data/config_component.h"
#include "framework/setting/setting_component.h"
#include "game/formula/calculator_utility.h"
#include "game/formula/formula_exceptions.h"
#include "game/shell/game_entry.h"
#include "tests/game/formula/formula_test_support.h"

namespace Quellar {
namespace {

// Puts an in-memory settings store where the formulas look up saved values. The store is a member
// and dies with the test, so TearDown takes it out of GameEntry first; otherwise the next test
// would find a dangling pointer.
class FormulaCalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override { GameEntryTestAccess::SetSetting(&m_Settings); }
  void TearDown() override { GameEntryTestAccess::SetSetting(nullptr); }

  framework::SettingComponent m_Settings;  // in memory
  FormulaTest::DiagnosticCapture m_Diagnostics;
};

// One formula with what it can draw on. withArguments picks the overload, because an empty list
// alone could not tell the settings-only form from a call with no arguments.
struct CalculatorCase {
  const char* formula;
  std::vector<std::pair<const char*, int>> settings;
  std::vector<FormulaValue> arguments;  // empty: the settings-only form
  bool withArguments;
  float expected;
};
// Test output names the case, not its bytes.
void PrintTo(const CalculatorCase& c, std::ostream* os) { *os << c.formula; }

class FormulaCalculatorCaseTest : public FormulaCalculatorTest,
                                  public ::testing::WithParamInterface<CalculatorCase> {};

TEST_P(FormulaCalculatorCaseTest, GivesTheFloat) {
  const CalculatorCase& c = GetParam();
  // Saved before the call, since the formula looks the values up while it is evaluated.
  for (const auto& [name, value] : c.settings) m_Settings.SetInt(name, value);
  const float got = c.withArguments ? CalculatorUtility::Calculator(c.formula, c.arguments)
                                    : CalculatorUtility::Calculator(c.formula);
  // Compared exactly, not within a tolerance. Expected values such as 1.0 / 3.0 are worked out in
  // double and rounded to float once, and the result has to match that.
  EXPECT_EQ(got, c.expected) << c.formula;
}

// Used by both case lists. In the first formula it gives 0.0025 x 100 + 0.375 = 0.625.
const FormulaValue kSpeed100 = FormulaValue(100.0f);

// Some rows worked out. A saved Args0 of 20 gives 0.05 + 0.375 = 0.425. At ForceLevel 10, 50 x
// 1.15^10 is about 202.28, rounded to 202 and times 10 that is 2020. At OffLineLevel 200 the power
// is far above the cap, so Min returns 2000000000. Twice 1500000000 does not fit an int32, yet the
// row expects the cap, so the product must not wrap round. Comparisons count as 1 or 0, and a
// quoted number is converted.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, FormulaCalculatorCaseTest,
    ::testing::Values(
        CalculatorCase{"0.0025*[Args0]+0.375", {}, {kSpeed100}, true, 0.625f},
        // A saved setting hides the argument list.
        CalculatorCase{"0.0025*[Args0]+0.375", {{"Args0", 20}}, {kSpeed100}, true, 0.425f},
        // Lower-case args0 is not an argument: nothing answers it, so it is 0.
        CalculatorCase{"0.0025*[args0]+0.375", {}, {kSpeed100}, true, 0.375f},
        CalculatorCase{"0.0025*[args0]+0.375", {{"args0", 200}}, {kSpeed100}, true, 0.875f},
        // A key the player never saved is 0.
        CalculatorCase{"[ForceLevel]*120+3000", {}, {}, false, 3000.0f},
        CalculatorCase{"[ForceLevel]*120+3000", {{"ForceLevel", 3}}, {}, false, 3360.0f},
        // The settings-only form never reads the argument list.
        CalculatorCase{"[Args0]+1", {}, {}, false, 1.0f},
        CalculatorCase{"1 > 0", {}, {}, false, 1.0f}, CalculatorCase{"1 < 0", {}, {}, false, 0.0f},
        CalculatorCase{"'12.5'", {}, {}, false, 12.5f}, CalculatorCase{"0.1", {}, {}, false, 0.1f},
        CalculatorCase{"1/3", {}, {}, false, static_cast<float>(1.0 / 3.0)},
        CalculatorCase{"2^0.5", {}, {}, false, static_cast<float>(1.4142135623730951)},
        // The game's configured formulas.
        CalculatorCase{"45+4.5*[ForceLevel]", {{"ForceLevel", 2}}, {}, false, 54.0f},
        CalculatorCase{"Min(Round(50*Pow(1.15,[ForceLevel]),0)*10,2000000000)", {}, {}, false, 500.0f},
        CalculatorCase{"Min(Round(50*Pow(1.15,[ForceLevel]),0)*10,2000000000)", {{"ForceLevel", 10}}, {}, false,
                       2020.0f},
        CalculatorCase{"Min(Round(80*Pow(1.18,[OffLineLevel]),0)*10,2000000000)", {{"OffLineLevel", 200}}, {},
                       false, 2000000000.0f},
        CalculatorCase{"0.15/(1+0.1*[DragLevel])", {{"DragLevel", 5}}, {}, false, 0.1f},
        CalculatorCase{"Min([Args0]*2,2000000000)", {}, {FormulaValue(int32_t{1234})}, true, 2468.0f},
        CalculatorCase{"Min([Args0]*2,2000000000)", {}, {FormulaValue(int32_t{1500000000})}, true, 2000000000.0f},
        CalculatorCase{"[Args1]-[Args0]", {}, {FormulaValue(int32_t{1}), FormulaValue(2.5f)}, true, 1.5f}));

TEST_F(FormulaCalculatorTest, ArgumentsPassUnchanged) {
  // Evaluate returns the value before it is turned into a float, so the kind shows whether an int
  // argument, a float argument or a saved int was changed on the way in.
  const FormulaValue i = CalculatorUtility::Evaluate("[Args0]", {FormulaValue(int32_t{7})});
  EXPECT_EQ(i.Kind(), FormulaKind::Integer);
  const FormulaValue s = CalculatorUtility::Evaluate("[Args0]", {FormulaValue(1.5f)});
  EXPECT_EQ(s.Kind(), FormulaKind::Single);
  m_Settings.SetInt("Level", 4);
  const FormulaValue saved = CalculatorUtility::Evaluate("[Level]");
  EXPECT_EQ(saved.Kind(), FormulaKind::Integer);
  EXPECT_EQ(saved.AsInteger(), 4);
}

TEST_F(FormulaCalculatorTest, ASavedChangeIsSeenByTheNextCall) {
  // Level 0 costs 60 x 10 = 600, level 1 costs 60 x 1.15 = 69, times 10 = 690. The same text is
  // used twice, so a result remembered by formula would give 600 again.
  const std::string price = "Min(Round(60*Pow(1.15,[DragLevel]),0)*10,2000000000)";
  const float before = CalculatorUtility::Calculator(price);
  m_Settings.SetInt("DragLevel", 1);
  const float after = CalculatorUtility::Calculator(price);
  EXPECT_EQ(before, 600.0f);
  EXPECT_EQ(after, 690.0f);
}

// As above, but with the name of the expected error, which is compared with what the exception's
// Kind returns.
struct FailureCase {
  const char* formula;
  std::vector<FormulaValue> arguments;
  bool withArguments;
  const char* kind;
};
// Test output names the case, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.formula; }

class FormulaCalculatorFailureTest : public FormulaCalculatorTest,
                                     public ::testing::WithParamInterface<FailureCase> {};

// Errors of the formula reach the caller.
TEST_P(FormulaCalculatorFailureTest, ReachesTheCaller) {
  const FailureCase& c = GetParam();
  try {
    if (c.withArguments) {
      CalculatorUtility::Calculator(c.formula, c.arguments);
    } else {
      CalculatorUtility::Calculator(c.formula);
    }
    // Reached only when nothing was thrown; without it a formula that quietly gives a number would
    // pass.
    FAIL() << c.formula << " did not fail";
  } catch (const engine::GameException& ex) {
    // STREQ compares the text; EQ on two C strings would compare their addresses.
    EXPECT_STREQ(ex.Kind(), c.kind) << c.formula << ": " << ex.what();
  }
}

// With one argument the valid index is 0, so [Args1] is out of range. A name with a capital Args
// but no number after it is a format error, while lower-case [args0] above is simply 0.
// Pow(10,400) is already too large for a double. Pow(10,39) still fits one, but a float ends near
// 3.4 x 10^38, so it has to be caught in the last conversion. Sqrt(-1) has no real value and
// Log(0, 10) no finite one.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormulaCalculatorFailureTest,
    ::testing::Values(FailureCase{"[Args1]", {kSpeed100}, true, "IndexOutOfRangeException"},
                      FailureCase{"[xArgs]", {kSpeed100}, true, "FormatException"},
                      FailureCase{"[Args]", {kSpeed100}, true, "FormatException"},
                      FailureCase{"", {}, false, "ArgumentException"},
                      FailureCase{"1/0", {}, false, "DivideByZeroException"},
                      FailureCase{"2*", {}, false, "EvaluationException"},
                      FailureCase{"#2018-01-01#", {}, false, "InvalidCastException"},
                      FailureCase{"'ten'", {}, false, "FormatException"},
                      // Values with no float: a NaN launch force or endless fuel otherwise.
                      FailureCase{"Sqrt(-1)", {}, false, "OverflowException"},
                      FailureCase{"Pow(10,400)", {}, false, "OverflowException"},
                      FailureCase{"Log(0, 10)", {}, false, "OverflowException"},
                      FailureCase{"Pow(10,39)", {}, false, "OverflowException"},
                      FailureCase{"[Args0]*Pow(10,400)", {kSpeed100}, true, "OverflowException"}));

// Prices: whole, never below zero, at most the int limit, and a formula that can not price is an
// error naming the key and the configuration file, with a price nobody can pay.
class FormulaPriceTest : public FormulaCalculatorTest {
 protected:
  void SetUp() override {
    FormulaCalculatorTest::SetUp();
    m_World = std::make_unique<engine::World>(std::make_unique<engine::TestClock>());
    m_Config = m_World->CreateObject("Config")->AddComponent<ConfigComponent>();
    // The content is empty; what matters is the path, which the error messages have to name.
    m_Config->LoadFromJson(nlohmann::json::object(), "", "Assets/GameMain/Configs/Config.json");
    GameEntryTestAccess::SetConfig(m_Config);
    m_Sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      // Lower levels are dropped, so an empty list means that no warning or error came.
      if (level >= engine::LogLevel::Warning) m_Logged.push_back(line);
    });
  }
  void TearDown() override {
    // Undone in reverse order: the sink goes first, then the pointer to the configuration while
    // its world still exists, and the settings last.
    engine::Log::RemoveSink(m_Sink);
    GameEntryTestAccess::SetConfig(nullptr);
    FormulaCalculatorTest::TearDown();
  }
  // Owns the configuration object; m_Config just points into it.
  std::unique_ptr<engine::World> m_World;
  ConfigComponent* m_Config = nullptr;
  std::vector<std::string> m_Logged;
  int m_Sink = 0;
};

TEST_F(FormulaPriceTest, PricesAreWholeNonNegativeAndBadOnesNameTheKey) {
  struct Case {
    const char* formula;
    int level;
    int price;
    bool error;  // logged as an error naming the key and the file
  };
  // 99.9 gives 99, so the fraction is cut off, not rounded, and -100 - 11 is raised to 0. Two
  // kinds of row end at kUnaffordable. Pow(10,30) and 2147483647 + 2147483647 = 4294967294 are
  // real values above the int limit and count as no error. The last five have no usable value and
  // must be logged.
  const Case cases[] = {
      {"Min(Round(150*Pow(1.15,[ForceLevel]),0)*10,2000000000)", 0, 1500, false},
      {"Min(Round(150*Pow(1.15,[ForceLevel]),0)*10,2000000000)", 200, 2000000000, false},
      {"99.9", 0, 99, false},
      {"-100-[ForceLevel]", 11, 0, false},
      {"Pow(10,30)", 0, CalculatorUtility::kUnaffordable, false},
      {"2147483647+[ForceLevel]", 2147483647, CalculatorUtility::kUnaffordable, false},
      {"Pow(10,400)", 0, CalculatorUtility::kUnaffordable, true},
      {"Sqrt(-1)", 0, CalculatorUtility::kUnaffordable, true},
      {"1/0", 0, CalculatorUtility::kUnaffordable, true},
      {"150*(", 0, CalculatorUtility::kUnaffordable, true},
      {"'free'", 0, CalculatorUtility::kUnaffordable, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    // Emptied per row, so the count below covers this price alone.
    m_Logged.clear();
    m_Settings.SetInt("ForceLevel", c.level);
    EXPECT_EQ(CalculatorUtility::Price("forceMoneyCalculator", c.formula), c.price);
    if (c.error) {
      // Exactly one line per failure. ASSERT stops here on another count, so the next checks never
      // index an empty list.
      ASSERT_EQ(m_Logged.size(), 1u);
      EXPECT_NE(m_Logged[0].find("'forceMoneyCalculator'"), std::string::npos) << m_Logged[0];
      EXPECT_NE(m_Logged[0].find("Assets/GameMain/Configs/Config.json"), std::string::npos) << m_Logged[0];
    }
  }
}

TEST_F(FormulaPriceTest, AFailingFormulaFallsBackWithTheKeyNamed) {
  // OffLineLevel was never saved and counts as 0, so the result is 5. The fallback -1 stays unused
  // and nothing is logged.
  EXPECT_EQ(CalculatorUtility::CalculatorOr("offLineCalculator", "5+0.5*[OffLineLevel]", -1.0f), 5.0f);
  EXPECT_TRUE(m_Logged.empty());
  // A logarithm of a negative number has no value, so the caller gets its own fallback instead of
  // an exception.
  EXPECT_EQ(CalculatorUtility::CalculatorOr("offLineCalculator", "Log(-1,10)", -1.0f), -1.0f);
  ASSERT_EQ(m_Logged.size(), 1u);
  EXPECT_NE(m_Logged[0].find("Formula offLineCalculator 'Log(-1,10)' can not be evaluated (in "
                             "'Assets/GameMain/Configs/Config.json')"),
            std::string::npos)
      << m_Logged[0];
}

// A plain test without the fixture, because the fixture would install the settings that must be
// absent here.
TEST(FormulaCalculatorNoSettingsTest, WithoutTheSettingsServiceEveryParameterIsZero) {
  FormulaTest::DiagnosticCapture capture;
  GameEntryTestAccess::SetSetting(nullptr);
  EXPECT_EQ(CalculatorUtility::Calculator("[ForceLevel]*120+3000"), 3000.0f);
  // The argument list still answers without settings: 21 x 2 = 42.
  EXPECT_EQ(CalculatorUtility::Calculator("[Args0]*2", {FormulaValue(int32_t{21})}), 42.0f);
}

}  // namespace
}  // namespace Quellar
