#pragma once
// The game's door to the formula language: evaluates one configuration formula to a float.
// Bracketed parameters are answered from the player's saved integer settings or, in the second
// form, from the caller's argument list ([Args0] is the first argument); anything else is 0.
#include <string>
#include <vector>

#include "game/formula/formula_handlers.h"
#include "game/formula/formula_value.h"

namespace Quellar {

class CalculatorUtility {
 public:
  /// Evaluates with the settings-only parameter callback. A value that is not finite, or beyond
  /// the float range, is an OverflowException.
  static float Calculator(const std::string& calculatorStr);
  /// Evaluates with the settings-and-arguments parameter callback.
  static float Calculator(const std::string& calculatorStr, const std::vector<FormulaValue>& calculatorArgs);

  /// Calculator(calculatorStr), or `fallback` with an error naming `key` and the configuration file
  /// when the formula fails.
  static float CalculatorOr(const std::string& key, const std::string& calculatorStr, float fallback);
  /// The same with the caller's argument list.
  static float CalculatorOr(const std::string& key, const std::string& calculatorStr,
                            const std::vector<FormulaValue>& calculatorArgs, float fallback);
  /// A price from the configuration formula under `key`: never below 0 and at most kUnaffordable.
  /// A formula that fails or gives NaN is an error naming the key and the configuration file, and
  /// the price is kUnaffordable, so nothing is bought with it.
  static int Price(const std::string& key, const std::string& calculatorStr);
  static constexpr int kUnaffordable = 2147483647;

  /// The formula's value before the float conversion, bound exactly as Calculator binds it
  /// (for the developer tool).
  static FormulaValue Evaluate(const std::string& calculatorStr);
  static FormulaValue Evaluate(const std::string& calculatorStr, const std::vector<FormulaValue>& calculatorArgs);

 private:
  static const EvaluateParameterHandler& SettingsParameter();
  static float ToFloat(const FormulaValue& value);
};

}  // namespace Quellar
