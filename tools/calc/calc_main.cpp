// Developer tool: evaluates a formula as the game would and prints "value (Kind)".
//   quellar-calc [--arg N]... [--arg-single X]... [--setting Name=N]... [--float] [--] FORMULA
// --arg / --arg-single append an Integer / Single to the argument list ([Args0] is the first);
// --setting saves an integer setting; --float prints what CalculatorUtility::Calculator returns.
// Exit status: 0 on success, 1 when the formula fails, 2 for a bad command line.
//   quellar-calc --batch
// reads one request a line from stdin, {"formula": "...", "settings": {"Name": N}, "args": [N, ...]},
// and answers each with one line, {"value": X, "kind": "Integer"} or {"error": "Kind: message"}: how the
// content check evaluates the shipped formulas with the game's own evaluator, in one process.
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/exceptions.h"
#include "framework/setting/setting_component.h"
#include "game/formula/calculator_utility.h"
#include "game/formula/formula_convert.h"
#include "game/formula/formula_exceptions.h"
#include "game/shell/game_entry.h"

namespace {

constexpr const char* kUsage =
    "usage: quellar-calc [--arg N]... [--arg-single X]... [--setting Name=N]... [--float] [--] FORMULA\n";

int UsageError(const std::string& message) {
  std::cerr << "quellar-calc: " << message << "\n" << kUsage;
  return 2;
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, value);
  if (res.ec != std::errc() || res.ptr != end) return std::nullopt;
  return value;
}

std::string Show(const Quellar::FormulaValue& value) {
  if (value.Kind() == Quellar::FormulaKind::Decimal) return value.AsDecimal().Normalize().ToString();
  return value.ToString();
}

// "Kind: message (argument 'name')" of a failed evaluation.
std::string Failure(const std::exception& e) {
  if (const auto* arg = dynamic_cast<const Quellar::FormulaArgumentException*>(&e)) {
    std::string out = std::string(arg->Kind()) + ": " + arg->what();
    if (!arg->ParamName().empty()) out += " (argument '" + arg->ParamName() + "')";
    return out;
  }
  if (const auto* game = dynamic_cast<const engine::GameException*>(&e)) return std::string(game->Kind()) + ": " + game->what();
  return std::string("Error: ") + e.what();
}

nlohmann::json Answer(const std::string& line, framework::SettingComponent& settings) {
  try {
    const nlohmann::json request = nlohmann::json::parse(line);
    settings.RemoveAllSettings();
    if (auto it = request.find("settings"); it != request.end())
      for (const auto& [name, value] : it->items()) settings.SetInt(name, value.get<int>());
    std::vector<Quellar::FormulaValue> arguments;
    if (auto it = request.find("args"); it != request.end())
      for (const auto& a : *it) {
        if (a.is_number_integer()) arguments.emplace_back(a.get<int32_t>());
        else arguments.emplace_back(a.get<float>());
      }
    const std::string formula = request.at("formula").get<std::string>();
    const Quellar::FormulaValue value = arguments.empty() ? Quellar::CalculatorUtility::Evaluate(formula)
                                                          : Quellar::CalculatorUtility::Evaluate(formula, arguments);
    return {{"value", Quellar::FormulaConvert::ToDouble(value)},
            {"kind", Quellar::FormulaValue::KindName(value.Kind())}};
  } catch (const nlohmann::json::exception& e) {
    return {{"error", std::string("BadRequest: ") + e.what()}};
  } catch (const std::exception& e) {
    return {{"error", Failure(e)}};
  }
}

int Batch(framework::SettingComponent& settings) {
  Quellar::GameEntryTestAccess::SetSetting(&settings);
  std::string line;
  while (std::getline(std::cin, line)) std::cout << Answer(line, settings).dump() << std::endl;
  Quellar::GameEntryTestAccess::SetSetting(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Quellar::FormulaValue> arguments;
  framework::SettingComponent settings;  // in memory: no file path
  bool printFloat = false;
  std::optional<std::string> formula;

  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool takesValue = a == "--arg" || a == "--arg-single" || a == "--setting";
    if (takesValue && i + 1 >= argc) return UsageError(std::string(a) + " needs a value");
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--arg") {
      const auto v = ParseNumber<int32_t>(argv[++i]);
      if (!v) return UsageError(std::string("--arg expects a 32-bit integer, not '") + argv[i] + "'");
      arguments.emplace_back(*v);
    } else if (a == "--arg-single") {
      const auto v = ParseNumber<float>(argv[++i]);
      if (!v) return UsageError(std::string("--arg-single expects a number, not '") + argv[i] + "'");
      arguments.emplace_back(*v);
    } else if (a == "--setting") {
      const std::string_view s = argv[++i];
      const size_t eq = s.find('=');
      const auto v = eq == std::string_view::npos ? std::nullopt : ParseNumber<int>(s.substr(eq + 1));
      if (eq == 0 || !v) return UsageError("--setting expects Name=integer, not '" + std::string(s) + "'");
      settings.SetInt(std::string(s.substr(0, eq)), *v);
    } else if (a == "--batch") {
      return Batch(settings);
    } else if (a == "--float") {
      printFloat = true;
    } else {
      if (a == "--") {
        if (++i >= argc) return UsageError("-- must be followed by the formula");
      }
      // Anything else is the formula, even when it starts with a minus sign.
      if (formula) return UsageError("more than one formula given");
      formula = argv[i];
    }
  }
  if (!formula) return UsageError("no formula given");

  Quellar::GameEntryTestAccess::SetSetting(&settings);
  int status = 0;
  try {
    if (printFloat) {
      const float f = arguments.empty() ? Quellar::CalculatorUtility::Calculator(*formula)
                                        : Quellar::CalculatorUtility::Calculator(*formula, arguments);
      std::cout << Quellar::FormulaConvert::SingleToString(f) << " (Single)\n";
    } else {
      const Quellar::FormulaValue value = arguments.empty()
                                              ? Quellar::CalculatorUtility::Evaluate(*formula)
                                              : Quellar::CalculatorUtility::Evaluate(*formula, arguments);
      std::cout << Show(value) << " (" << Quellar::FormulaValue::KindName(value.Kind()) << ")\n";
    }
  } catch (const Quellar::FormulaArgumentException& e) {
    std::cout << e.Kind() << ": " << e.what();
    if (!e.ParamName().empty()) std::cout << " (argument '" << e.ParamName() << "')";
    std::cout << "\n";
    status = 1;
  } catch (const engine::GameException& e) {
    std::cout << e.Kind() << ": " << e.what() << "\n";
    status = 1;
  } catch (const std::exception& e) {
    std::cout << "Error: " << e.what() << "\n";
    status = 1;
  }
  Quellar::GameEntryTestAccess::SetSetting(nullptr);
  return status;
}
