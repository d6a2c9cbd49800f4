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
  /// Evaluates with the settings-only parameter callback.
  static float Calculator(const std::string& calculatorStr);
  /// Evaluates with the settings-and-arguments parameter callback.
  static float Calculator(const std::string& calculatorStr, const std::vector<FormulaValue>& calculatorArgs);

  /// The formula's value before the float conversion, bound exactly as Calculator binds it
  /// (for the developer tool).
  static FormulaValue Evaluate(const std::string& calculatorStr);
  static FormulaValue Evaluate(const std::string& calculatorStr, const std::vector<FormulaValue>& calculatorArgs);

 private:
  static const EvaluateParameterHandler& SettingsParameter();
  static float ToFloat(const FormulaValue& value);
};

}  // namespace Quellar
