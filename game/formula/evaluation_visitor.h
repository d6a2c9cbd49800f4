#pragma once
// Computes a formula's value by walking its expression tree: arithmetic in exact decimals, powers
// and the mathematical built-ins in doubles, comparisons in the kind of the left operand.
#include <cstdint>
#include <memory>

#include "game/formula/formula_handlers.h"
#include "game/formula/logical_expression_visitor.h"

namespace Quellar {

class EvaluationVisitor : public LogicalExpressionVisitor {
 public:
  struct NumberFormatInfo {
    char16_t NumberDecimalSeparator = u'.';
  };

  /// Node visits one evaluation may take; beyond it the formula is refused (nested calls evaluate
  /// their arguments twice, so a short text could otherwise run for ages).
  static constexpr int64_t MaxSteps = 1'000'000;
  /// Nesting of visits across all evaluations on this thread (parameters that hold formulas
  /// included); beyond it the evaluation is refused instead of exhausting the stack.
  static constexpr int MaxDepth = 2000;

  EvaluationVisitor();

  /// The value of the node visited last.
  const FormulaValue& Result() const { return result; }
  const NumberFormatInfo& NumberFormat() const { return numberFormatInfo; }
  HandlerList<EvaluateFunctionHandler>& EvaluateFunction() { return m_EvaluateFunction; }
  HandlerList<EvaluateParameterHandler>& EvaluateParameter() { return m_EvaluateParameter; }
  const std::shared_ptr<ParameterTable>& Parameters() const { return parameters; }
  void SetParameters(std::shared_ptr<ParameterTable> table);

  void Visit(const LogicalExpression& expression) override;
  void Visit(const BinaryExpresssion& expression) override;
  void Visit(const UnaryExpression& expression) override;
  void Visit(const Value& expression) override;
  void Visit(const Function& expression) override;
  void Visit(const Parameter& expression) override;

  void OnEvaluateFunction(const std::string& name, FunctionArgs& args);
  void OnEvaluateParameter(const std::string& name, ParameterArgs& args);

 private:
  FormulaValue Evaluate(const LogicalExpression& expression);
  void Step();

  NumberFormatInfo numberFormatInfo;
  FormulaValue result;
  HandlerList<EvaluateFunctionHandler> m_EvaluateFunction;
  HandlerList<EvaluateParameterHandler> m_EvaluateParameter;
  std::shared_ptr<ParameterTable> parameters;
  int64_t m_Steps = 0;
};

}  // namespace Quellar
