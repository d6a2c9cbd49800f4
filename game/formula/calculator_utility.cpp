#include "game/formula/calculator_utility.h"

#include <memory>

#include "engine/core/exceptions.h"
#include "framework/setting/setting_component.h"
#include "game/formula/expression.h"
#include "game/formula/formula_convert.h"
#include "game/shell/game_entry.h"

namespace Quellar {

namespace {

bool ReadSetting(const std::string& name, ParameterArgs& args) {
  const framework::SettingComponent* settings = GameEntry::Setting();
  if (settings == nullptr || !settings->HasSetting(name)) return false;
  args.SetResult(FormulaValue(static_cast<int32_t>(settings->GetInt(name, 0))));
  return true;
}

// "Args" + index: the index is the name without its first four characters.
size_t ArgumentIndex(const std::string& name) {
  const std::string digits = name.substr(4);
  if (digits.empty()) throw engine::FormatException("Input string '' was not in a correct format.");
  int64_t index = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      throw engine::FormatException("Input string '" + digits + "' was not in a correct format.");
    }
    index = index * 10 + (c - '0');
    if (index > INT32_MAX) throw engine::OverflowException("Value was either too large or too small for an Int32.");
  }
  return static_cast<size_t>(index);
}

}  // namespace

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
  expression.EvaluateParameter().Add([&calculatorArgs](const std::string& name, ParameterArgs& args) {
    if (ReadSetting(name, args)) return;  // a saved setting hides the argument list
    if (name.find("Args") != std::string::npos) {
      const size_t index = ArgumentIndex(name);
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
  return static_cast<float>(FormulaConvert::ToDouble(value));
}

float CalculatorUtility::Calculator(const std::string& calculatorStr) { return ToFloat(Evaluate(calculatorStr)); }

float CalculatorUtility::Calculator(const std::string& calculatorStr, const std::vector<FormulaValue>& calculatorArgs) {
  return ToFloat(Evaluate(calculatorStr, calculatorArgs));
}

}  // namespace Quellar
