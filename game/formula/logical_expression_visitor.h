#pragma once
// Double dispatch over the expression classes; the slot order is part of the interface.
#include "game/formula/logical_expression.h"

namespace Quellar {

class LogicalExpressionVisitor {
 public:
  virtual ~LogicalExpressionVisitor() = default;
  virtual void Visit(const LogicalExpression& expression) = 0;
  virtual void Visit(const BinaryExpresssion& expression) = 0;
  virtual void Visit(const UnaryExpression& expression) = 0;
  virtual void Visit(const Value& expression) = 0;
  virtual void Visit(const Function& expression) = 0;
  virtual void Visit(const Parameter& expression) = 0;
};

}  // namespace Quellar
