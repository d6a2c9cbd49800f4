#pragma once
// Expression objects built from a syntax tree. A tree is built once per parse and only read while
// it is evaluated, so one tree may serve many evaluations.
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/formula/formula_value.h"

namespace Quellar {

class ECalcTree;
class LogicalExpressionVisitor;

enum class BinaryExpressionType {
  And = 0,
  Or = 1,
  NotEqual = 2,
  LesserOrEqual = 3,
  GreaterOrEqual = 4,
  Lesser = 5,
  Greater = 6,
  Equal = 7,
  Minus = 8,
  Plus = 9,
  Modulo = 10,
  Div = 11,
  Times = 12,
  Pow = 13,
};

enum class UnaryExpressionType { Not = 0, Negate = 1 };

enum class ValueType { Integer = 0, String = 1, DateTime = 2, Float = 3, Boolean = 4 };

class LogicalExpression {
 public:
  static constexpr char16_t BS = u'\\';

  LogicalExpression() = default;
  LogicalExpression(const LogicalExpression&) = delete;
  LogicalExpression& operator=(const LogicalExpression&) = delete;
  virtual ~LogicalExpression() = default;

  /// Calls the visitor's operation for this node's class (Visit(LogicalExpression) for a bare base).
  virtual void Accept(LogicalExpressionVisitor& visitor) const;

  /// Converts a syntax tree; ArgumentException (argument "tree") for an absent tree.
  static std::unique_ptr<LogicalExpression> Create(const ECalcTree* tree);
  /// A STRING token's text without its quotes, escapes replaced left to right.
  static std::u16string extractString(std::u16string_view text);
};

class BinaryExpresssion : public LogicalExpression {
 public:
  BinaryExpresssion(BinaryExpressionType type, std::unique_ptr<LogicalExpression> left,
                    std::unique_ptr<LogicalExpression> right);
  const LogicalExpression& LeftExpression() const { return *leftExpression; }
  const LogicalExpression& RightExpression() const { return *rightExpression; }
  BinaryExpressionType Type() const { return type; }
  void Accept(LogicalExpressionVisitor& visitor) const override;

 private:
  std::unique_ptr<LogicalExpression> leftExpression;
  std::unique_ptr<LogicalExpression> rightExpression;
  BinaryExpressionType type;
};

class UnaryExpression : public LogicalExpression {
 public:
  UnaryExpression(UnaryExpressionType type, std::unique_ptr<LogicalExpression> expression);
  const LogicalExpression& Expression() const { return *expression; }
  UnaryExpressionType Type() const { return type; }
  void Accept(LogicalExpressionVisitor& visitor) const override;

 private:
  std::unique_ptr<LogicalExpression> expression;
  UnaryExpressionType type;
};

class Value : public LogicalExpression {
 public:
  /// The text is kept as written; it is read (and any reading error raised) when evaluated.
  Value(std::u16string text, ValueType type);
  const std::u16string& Text() const { return text; }
  ValueType Type() const { return type; }
  void Accept(LogicalExpressionVisitor& visitor) const override;

  /// The value the text stands for; rethrows the reading error (an Integer out of range, ...).
  const FormulaValue& Read() const;

 private:
  std::u16string text;
  ValueType type;
  // Read once when built: a tree may be evaluated many times and the text never changes.
  FormulaValue m_Read;
  std::exception_ptr m_ReadError;
};

class Function : public LogicalExpression {
 public:
  Function(std::string identifier, std::vector<std::unique_ptr<LogicalExpression>> expressions);
  const std::string& Identifier() const { return identifier; }
  const std::vector<std::unique_ptr<LogicalExpression>>& Expressions() const { return expressions; }
  void Accept(LogicalExpressionVisitor& visitor) const override;

 private:
  std::string identifier;
  std::vector<std::unique_ptr<LogicalExpression>> expressions;
};

class Parameter : public LogicalExpression {
 public:
  explicit Parameter(std::string name);
  const std::string& Name() const { return name; }
  void Accept(LogicalExpressionVisitor& visitor) const override;

 private:
  std::string name;
};

}  // namespace Quellar
