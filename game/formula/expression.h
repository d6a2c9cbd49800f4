#pragma once
// A formula: its text, a table of named parameter values and the callbacks that answer parameters
// and functions by name. Evaluate() parses the text, builds the expression tree and computes it.
#include <memory>
#include <string>

#include "game/formula/formula_handlers.h"
#include "game/formula/formula_value.h"

namespace Quellar {

class ECalcTree;

class Expression {
 public:
  /// ArgumentException "Expression can't be empty" (argument "expression") for an empty or absent
  /// text. Text of spaces only is accepted here and fails when parsed.
  explicit Expression(std::string text);
  explicit Expression(const char* text);
  explicit Expression(std::u16string text);

  const std::u16string& Text() const { return expression; }
  HandlerList<EvaluateFunctionHandler>& EvaluateFunction() { return m_EvaluateFunction; }
  HandlerList<EvaluateParameterHandler>& EvaluateParameter() { return m_EvaluateParameter; }
  ParameterTable& Parameters() { return *parameters; }
  const std::shared_ptr<ParameterTable>& SharedParameters() const { return parameters; }
  void SetParameters(std::shared_ptr<ParameterTable> table);

  /// The formula's value. EvaluationException when the text does not parse; the errors of the
  /// evaluation itself (argument, format, overflow, division by zero, ...) pass through.
  FormulaValue Evaluate();
  /// Evaluation of a formula read as a parameter of another one: with that formula's parameter
  /// table, and its callbacks after this one's own, for this evaluation only.
  FormulaValue Evaluate(const std::shared_ptr<ParameterTable>& table,
                        const HandlerList<EvaluateFunctionHandler>& moreFunctions,
                        const HandlerList<EvaluateParameterHandler>& moreParameters);

  /// Parsed trees are kept per text (bounded, per thread); the diagnostics and errors of a kept
  /// text are given again on each evaluation, so the cache changes nothing but the time taken.
  static void SetParseCacheEnabled(bool enabled);
  static bool ParseCacheEnabled();
  static void ClearParseCache();

 protected:
  /// Lexes and parses; EvaluationException with "message line L:C" of the first syntax error.
  static std::unique_ptr<ECalcTree> Parse(const std::u16string& text);

 private:
  FormulaValue EvaluateWith(const std::shared_ptr<ParameterTable>& table,
                            const HandlerList<EvaluateFunctionHandler>& functions,
                            const HandlerList<EvaluateParameterHandler>& parameterHandlers);

  std::u16string expression;
  HandlerList<EvaluateFunctionHandler> m_EvaluateFunction;
  HandlerList<EvaluateParameterHandler> m_EvaluateParameter;
  std::shared_ptr<ParameterTable> parameters;
  bool m_Evaluating = false;
};

}  // namespace Quellar
