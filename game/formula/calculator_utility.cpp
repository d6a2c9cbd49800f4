/*
 * Turns a formula string into a number and decides what happens when that fails. Both Evaluate
 * overloads bind a parameter handler to a fresh Expression and run it; Calculator narrows the
 * result through ToFloat, which throws on values a float can't hold. CalculatorOr and Price sit on
 * top and turn exceptions into a logged error plus a substitute value, so a bad configuration
 * entry does not throw out of them. A saved setting takes precedence over an argument, and a name
 * that matches neither counts as 0. The class keeps no state apart from the shared settings
 * handler.
 */
#include "game/formula/calculator_utility.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "game/data/config_component.h"
#include "framework/setting/setting_component.h"
#include "game/formula/expression.h"
#include "game/formula/formula_convert.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Log;

namespace {

// Returns false without touching args when the setting component is null or has no such setting,
// so the caller can try its next source.
bool ReadSetting(const std::string& name, ParameterArgs& args) {
  const framework::SettingComponent* settings = GameEntry::Setting();
  if (settings == nullptr || !settings->HasSetting(name)) return false;
  args.SetResult(FormulaValue(static_cast<int32_t>(settings->GetInt(name, 0))));
  return true;
}

// "Args" + index: the index is the name without its first four characters.
size_t ArgumentIndex(const std::string& name) {
  // substr needs at least four characters here; the caller has already found "Args" in the name,
  // which guarantees them.
  const std::string digits = name.substr(4);
  if (digits.empty()) throw engine::FormatException("Input string '' was not in a correct format.");
  int64_t index = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      throw engine::FormatException("Input string '" + digits + "' was not in a correct format.");
    }
    index = index * 10 + (c - '0');
    // Testing after each digit keeps index small enough that the next multiplication by ten can't
    // overflow int64_t.
    if (index > INT32_MAX) throw engine::OverflowException("Value was either too large or too small for an Int32.");
  }
  return static_cast<size_t>(index);
}

}  // namespace

// The handler captures nothing, so one static instance can serve any number of expressions, and
// the returned reference stays valid after the call.
const EvaluateParameterHandler& CalculatorUtility::SettingsParameter() {
  // Shared by every form-1 call, created on first use.
  static const EvaluateParameterHandler s_Handler = [](const std::string& name, ParameterArgs& args) {
    if (!ReadSetting(name, args)) args.SetResult(FormulaValue(int32_t{0}));
  };
  return s_Handler;
}

FormulaValue CalculatorUtility::Evaluate(const std::string& calculatorStr) {
  Expression expression(calculatorStr);
  expression.EvaluateParameter().Add(SettingsParameter());
  return expression.Evaluate();
}

FormulaValue CalculatorUtility::Evaluate(const std::string& calculatorStr,
                                         const std::vector<FormulaValue>& calculatorArgs) {
  Expression expression(calculatorStr);
  // Capturing the argument list by reference is enough because the expression is local and is
  // evaluated before this function returns.
  expression.EvaluateParameter().Add([&calculatorArgs](const std::string& name, ParameterArgs& args) {
    if (ReadSetting(name, args)) return;  // a saved setting hides the argument list
    if (name.find("Args") != std::string::npos) {
      const size_t index = ArgumentIndex(name);
      // With two arguments, [Args1] is the last valid name; [Args2] throws instead of quietly
      // counting as 0.
      if (index >= calculatorArgs.size()) {
        throw engine::IndexOutOfRangeException("Index was outside the bounds of the array.");
      }
      args.SetResult(calculatorArgs[index]);
      return;
    }
    args.SetResult(FormulaValue(int32_t{0}));
  });
  return expression.Evaluate();
}

float CalculatorUtility::ToFloat(const FormulaValue& value) {
  // NaN or an infinity would become a NaN launch force or endless fuel; a double beyond the float
  // range has no float at all.
  const double d = FormulaConvert::ToDouble(value);
  if (!std::isfinite(d))
    throw engine::OverflowException("The formula's value " + FormulaConvert::DoubleToString(d) +
                                    " is not a finite number.");
  if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    throw engine::OverflowException("The formula's value " + FormulaConvert::DoubleToString(d) +
                                    " is too large for a Single.");
  return static_cast<float>(d);
}

namespace {

// Shared by both CalculatorOr overloads and called from inside their catch blocks. The
// configuration component may be null, so the log falls back to a general phrase for the source.
float FormulaFallback(const std::string& key, const std::string& calculatorStr, const std::exception& e, float fallback) {
  const ConfigComponent* config = GameEntry::Config();
  Log::Error("Formula {0} '{1}' can not be evaluated (in '{2}'): {3}", key, calculatorStr,
             config ? config->Source() : std::string("the configuration"), e.what());
  return fallback;
}

}  // namespace

float CalculatorUtility::CalculatorOr(const std::string& key, const std::string& calculatorStr, float fallback) {
  try {
    return Calculator(calculatorStr);
  } catch (const std::exception& e) {
    return FormulaFallback(key, calculatorStr, e, fallback);
  }
}

float CalculatorUtility::CalculatorOr(const std::string& key, const std::string& calculatorStr,
                                      const std::vector<FormulaValue>& calculatorArgs, float fallback) {
  try {
    return Calculator(calculatorStr, calculatorArgs);
  } catch (const std::exception& e) {
    return FormulaFallback(key, calculatorStr, e, fallback);
  }
}

int CalculatorUtility::Price(const std::string& key, const std::string& calculatorStr) {
  const ConfigComponent* config = GameEntry::Config();
  const std::string source = config ? config->Source() : std::string("the configuration");
  double price = 0.0;
  try {
    // Takes the value from Evaluate as a double, not through Calculator: a float can't hold each
    // int above 2^24, so 16777217 would come out as 16777216.
    price = FormulaConvert::ToDouble(Evaluate(calculatorStr));
  } catch (const std::exception& e) {
    Log::Error("Price formula '{0}' in '{1}' ('{2}') can not be evaluated: {3}", key, source, calculatorStr, e.what());
    return kUnaffordable;
  }
  if (!std::isfinite(price)) {
    Log::Error("Price formula '{0}' in '{1}' ('{2}') gives {3}, not a finite number.", key, source, calculatorStr,
               FormulaConvert::DoubleToString(price));
    return kUnaffordable;
  }
  // The test runs before truncation, so -0.5 also logs the warning, though the cast alone would
  // have made it 0.
  if (price < 0.0) {
    Log::Warning("Price formula '{0}' in '{1}' gives {2}, below zero: the price is 0.", key, source,
                 FormulaConvert::DoubleToString(price));
    return 0;
  }
  // Integral and within the int range: what the buttons show and the wallet takes.
  return price >= static_cast<double>(kUnaffordable) ? kUnaffordable : static_cast<int>(price);
}

float CalculatorUtility::Calculator(const std::string& calculatorStr) { return ToFloat(Evaluate(calculatorStr)); }

float CalculatorUtility::Calculator(const std::string& calculatorStr, const std::vector<FormulaValue>& calculatorArgs) {
  return ToFloat(Evaluate(calculatorStr, calculatorArgs));
}

}  // namespace Quellar
