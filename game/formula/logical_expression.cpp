/*
 * Turns a syntax tree into expression objects that a visitor can walk. Create recurses from the
 * root, choosing a class by token type and giving each node sole ownership of its children.
 * Literals are converted to values while their node is built, but a conversion error is stored and
 * comes out only when the value is read. Trees of the wrong shape, by contrast, throw at once from
 * Create.
 */
#include "game/formula/logical_expression.h"

#include "engine/core/exceptions.h"
#include "game/formula/ecalc_tree.h"
#include "game/formula/formula_exceptions.h"
#include "game/formula/formula_text.h"
#include "game/formula/logical_expression_visitor.h"

namespace Quellar {

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Accepts plain digits only; a sign, a space or empty text is a format error.
FormulaValue ReadInteger(const std::u16string& text) {
  int64_t v = 0;
  bool ok = !text.empty();
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') {
      ok = false;
      break;
    }
    v = v * 10 + (c - u'0');
    // Checking after each digit keeps v at 2147483647 or less before the next multiplication, so
    // the 64-bit sum cannot overflow however long the text is.
    if (v > INT32_MAX) throw engine::OverflowException("Value was either too large or too small for an Int32.");
  }
  if (!ok) {
    throw engine::FormatException("Input string '" + FormulaText::ToUtf8(text) + "' was not in a correct format.");
  }
  return FormulaValue(static_cast<int32_t>(v));
}

FormulaValue ReadValue(const std::u16string& text, ValueType type) {
  switch (type) {
    case ValueType::Integer: return ReadInteger(text);
    case ValueType::Float: return FormulaValue(Decimal::Parse(FormulaText::ToUtf8(text)));
    case ValueType::Boolean:
      // The comparison is exact, so "True" is a format error.
      if (text == u"true") return FormulaValue(true);
      if (text == u"false") return FormulaValue(false);
      throw engine::FormatException("String '" + FormulaText::ToUtf8(text) + "' was not recognized as a valid Boolean.");
    case ValueType::String: return FormulaValue(text);
    case ValueType::DateTime: {
      std::u16string_view inner(text);
      // The size test keeps a lone "#" from counting as both opening and closing mark, which would
      // make the length passed to substr wrap around.
      if (inner.size() >= 2 && inner.front() == u'#' && inner.back() == u'#') inner = inner.substr(1, inner.size() - 2);
      return FormulaValue(FormulaDateTime::Parse(FormulaText::ToUtf8(inner)));
    }
  }
  return FormulaValue();
}

BinaryExpressionType BinaryTypeOf(int tokenType) {
  using namespace ECalcTokenType;
  switch (tokenType) {
    case OR: return BinaryExpressionType::Or;
    case AND: return BinaryExpressionType::And;
    case EQUALS: return BinaryExpressionType::Equal;
    case NOTEQUALS: return BinaryExpressionType::NotEqual;
    case LT: return BinaryExpressionType::Lesser;
    case LTEQ: return BinaryExpressionType::LesserOrEqual;
    case GT: return BinaryExpressionType::Greater;
    case GTEQ: return BinaryExpressionType::GreaterOrEqual;
    case PLUS: return BinaryExpressionType::Plus;
    case MINUS: return BinaryExpressionType::Minus;
    case MULT: return BinaryExpressionType::Times;
    case DIV: return BinaryExpressionType::Div;
    case MOD: return BinaryExpressionType::Modulo;
    // POW lands here, and so would any other token. An operator added to the list in Create needs
    // its own case here, or it would silently become a power.
    default: return BinaryExpressionType::Pow;
  }
}

[[noreturn]] void ThrowBadTree(const ECalcTree& tree) {
  throw FormulaArgumentException("Unexpected syntax node '" + FormulaText::ToUtf8(tree.Text()) + "'", "tree");
}

// Guards both a missing child and a null one, so callers may dereference the result. The error
// names the parent's text, since there is no child to quote.
const ECalcTree& ChildOf(const ECalcTree& tree, int i) {
  if (i >= tree.ChildCount() || tree.Child(i) == nullptr) ThrowBadTree(tree);
  return *tree.Child(i);
}

}  // namespace

// Each class repeats this one-line override because the static type of *this picks the Visit
// overload; a subclass without it would be visited as its base.
void LogicalExpression::Accept(LogicalExpressionVisitor& visitor) const { visitor.Visit(*this); }

std::unique_ptr<LogicalExpression> LogicalExpression::Create(const ECalcTree* tree) {
  using namespace ECalcTokenType;
  if (tree == nullptr) throw FormulaArgumentException("Value cannot be null.", "tree");
  switch (tree->Type()) {
    // The name is the text of the first child, not of the PARAM node itself.
    case PARAM: return std::make_unique<Parameter>(FormulaText::ToUtf8(ChildOf(*tree, 0).Text()));
    case NEGATE:
      return std::make_unique<UnaryExpression>(UnaryExpressionType::Negate, Create(&ChildOf(*tree, 0)));
    case NOT: return std::make_unique<UnaryExpression>(UnaryExpressionType::Not, Create(&ChildOf(*tree, 0)));
    // Only strings are rewritten before they are stored, so Text() of a String value is already
    // free of quotes and escapes. The other literals keep their token text.
    case STRING: return std::make_unique<Value>(extractString(tree->Text()), ValueType::String);
    case INTEGER: return std::make_unique<Value>(tree->Text(), ValueType::Integer);
    case FLOAT: return std::make_unique<Value>(tree->Text(), ValueType::Float);
    case DATETIME: return std::make_unique<Value>(tree->Text(), ValueType::DateTime);
    case BOOLEAN: return std::make_unique<Value>(tree->Text(), ValueType::Boolean);
    case IDENT: {
      std::vector<std::unique_ptr<LogicalExpression>> arguments;
      arguments.reserve(static_cast<size_t>(tree->ChildCount()));
      // Children are converted in order, so the position of an argument matches its position in
      // the tree.
      for (int i = 0; i < tree->ChildCount(); ++i) arguments.push_back(Create(&ChildOf(*tree, i)));
      return std::make_unique<Function>(FormulaText::ToUtf8(tree->Text()), std::move(arguments));
    }
    case OR:
    case AND:
    case EQUALS:
    case NOTEQUALS:
    case LT:
    case LTEQ:
    case GT:
    case GTEQ:
    case PLUS:
    case MINUS:
    case MULT:
    case DIV:
    case MOD:
    case POW:
      return std::make_unique<BinaryExpresssion>(BinaryTypeOf(tree->Type()), Create(&ChildOf(*tree, 0)),
                                                 Create(&ChildOf(*tree, 1)));
    default: ThrowBadTree(*tree);
  }
}

// Drops the first and last unit without checking that they are quotes, so the caller must pass the
// whole token. Text shorter than two units gives an empty string.
std::u16string LogicalExpression::extractString(std::u16string_view text) {
  if (text.size() < 2) return {};
  const std::u16string_view inner = text.substr(1, text.size() - 2);
  std::u16string out;
  out.reserve(inner.size());
  for (size_t i = 0; i < inner.size(); ++i) {
    const char16_t c = inner[i];
    // A backslash in last place has nothing to escape and is kept as an ordinary character.
    if (c != BS || i + 1 >= inner.size()) {
      out.push_back(c);
      continue;
    }
    const char16_t e = inner[i + 1];
    switch (e) {
      case u'\'': out.push_back(u'\''); ++i; continue;
      case BS: out.push_back(BS); ++i; continue;
      case u'n': out.push_back(u'\n'); ++i; continue;
      case u'r': out.push_back(u'\r'); ++i; continue;
      case u't': out.push_back(u'\t'); ++i; continue;
      case u'u': {
        bool ok = i + 5 < inner.size();
        int unit = 0;
        for (size_t k = i + 2; ok && k <= i + 5; ++k) {
          const int h = HexValue(inner[k]);
          ok = h >= 0;
          // A bad digit adds -1 here, but ok is then false, which ends the loop and leaves unit
          // unused.
          unit = unit * 16 + h;
        }
        if (ok) {
          out.push_back(static_cast<char16_t>(unit));
          // Together with the loop's own increment this passes all six units of the escape.
          i += 5;
          continue;
        }
        // Leaves the switch, not the loop: the backslash is copied below and the units after it
        // are then read as ordinary text.
        break;
      }
      default: break;
    }
    out.push_back(c);  // not an escape the lexer lets through: kept as written
  }
  return out;
}

BinaryExpresssion::BinaryExpresssion(BinaryExpressionType type, std::unique_ptr<LogicalExpression> left,
                                     std::unique_ptr<LogicalExpression> right)
    : leftExpression(std::move(left)), rightExpression(std::move(right)), type(type) {}

void BinaryExpresssion::Accept(LogicalExpressionVisitor& visitor) const { visitor.Visit(*this); }

UnaryExpression::UnaryExpression(UnaryExpressionType type, std::unique_ptr<LogicalExpression> expression)
    : expression(std::move(expression)), type(type) {}

void UnaryExpression::Accept(LogicalExpressionVisitor& visitor) const { visitor.Visit(*this); }

Value::Value(std::u16string text, ValueType type) : text(std::move(text)), type(type) {
  try {
    // this->text is required, because the parameter of the same name has already been moved from.
    m_Read = ReadValue(this->text, type);
  } catch (...) {
    // Keeping the exception lets a tree with a bad literal still be built.
    m_ReadError = std::current_exception();
  }
}

const FormulaValue& Value::Read() const {
  // The stored error is thrown again on every call, so repeated evaluations fail alike.
  if (m_ReadError) std::rethrow_exception(m_ReadError);
  return m_Read;
}

void Value::Accept(LogicalExpressionVisitor& visitor) const { visitor.Visit(*this); }

Function::Function(std::string identifier, std::vector<std::unique_ptr<LogicalExpression>> expressions)
    : identifier(std::move(identifier)), expressions(std::move(expressions)) {}

void Function::Accept(LogicalExpressionVisitor& visitor) const { visitor.Visit(*this); }

Parameter::Parameter(std::string name) : name(std::move(name)) {}

void Parameter::Accept(LogicalExpressionVisitor& visitor) const { visitor.Visit(*this); }

}  // namespace Quellar
