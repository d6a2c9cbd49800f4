/*
 * Turns the token stream into a syntax tree by descending from OR, the loosest operator, down to
 * single values. Each rule is handed a bit set of the tokens that may follow it and widens it for
 * the rules it calls, so after a failure skipping stops at a token some caller can use. A failure
 * travels up as a null tree plus an entry in the error list. Some rules repair the tree and carry
 * on, so a non-null tree can come with errors, and callers need HasError as well as the pointer.
 */
#include "game/formula/ecalc_parser.h"

#include "game/formula/formula_text.h"

namespace Quellar {

using namespace ECalcTokenType;

// Indexed by token type, so the order must match the numbers in ECalcTokenType. The punctuation
// entries carry their own quotes and appear that way in messages, as in "expecting ')'".
const char* const ECalcParser::tokenNames[36] = {
    "<invalid>", "<EOR>",  "<DOWN>",    "<UP>",       "PARAM",    "NEGATE",         "STRING",        "OR",
    "AND",       "EQUALS", "NOTEQUALS", "LT",         "LTEQ",     "GT",             "GTEQ",          "PLUS",
    "MINUS",     "MULT",   "DIV",       "MOD",        "POW",      "NOT",            "INTEGER",       "FLOAT",
    "DATETIME",  "BOOLEAN", "IDENT",    "EscapeSequence", "UnicodeEscape", "HexDigit", "WS",        "'('",
    "')'",       "'['",    "']'",       "','"};

std::string RecognitionError::Message() const {
  const std::string shown = ECalcParser::TokenDisplay(token);
  switch (kind) {
    case Kind::MismatchedToken:
      return "mismatched input " + shown + " expecting " + ECalcParser::TokenName(expecting);
    case Kind::MismatchedSet: return "mismatched input " + shown + " expecting IDENT or INTEGER";
    case Kind::NoViableAlt: return "no viable alternative at input " + shown;
    case Kind::NestingTooDeep: return "expression nested too deeply at input " + shown;
  }
  // Reached only if kind holds a value outside the enum.
  return "no viable alternative at input " + shown;
}

std::string RecognitionError::Header() const {
  return "line " + std::to_string(token.line) + ":" + std::to_string(token.column);
}

ECalcParser::ECalcParser(ECalcTokenStream& input) : m_Input(input) {}

std::string ECalcParser::TokenDisplay(const ECalcToken& token) {
  if (token.type == EndOfFile) return "'<EOF>'";
  std::string out = "'";
  // Works on UTF-8 bytes, which is sound because bytes of multi-byte characters never equal these
  // control characters. Escaping them keeps a message on one line.
  for (const char c : FormulaText::ToUtf8(token.text)) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "'";
}

std::string ECalcParser::TokenName(int type) {
  if (type == EndOfFile) return "EOF";
  // The table has no entry for -1 or for 36 and up; the end of input is handled above, and a type
  // such as 36 comes out as "<36>".
  if (type >= 0 && type < 36) return tokenNames[type];
  std::string name = "<";
  name += std::to_string(type);
  name += '>';
  return name;
}

void ECalcParser::ReportError(const RecognitionError& error) { m_Errors.push_back(error); }

std::string ECalcParser::ErrorMessage() const { return m_Errors.empty() ? std::string() : m_Errors[0].Message(); }

std::string ECalcParser::ErrorPosition() const { return m_Errors.empty() ? std::string() : m_Errors[0].Header(); }

// Accepting a token ends error recovery, so the next fault is reported again. Resync calls
// m_Input.Consume directly instead, because skipped tokens must not end the quiet period.
ECalcToken ECalcParser::Take() {
  ECalcToken t = Current();
  m_Input.Consume();
  m_ErrorRecovery = false;
  return t;
}

// On a mismatch nothing is inserted or guessed: the error is recorded, the input is skipped to a
// token in follow, and the caller decides whether its tree survives.
bool ECalcParser::Match(int type, TokenSet follow) {
  if (Peek() == type) {
    Take();
    return true;
  }
  Fail(RecognitionError::Kind::MismatchedToken, type, follow);
  return false;
}

// Records the error only if no recovery is under way, but skips tokens either way, since the
// caller still has to resume at a token in its follow set.
void ECalcParser::Fail(RecognitionError::Kind kind, int expecting, TokenSet follow) {
  if (!m_ErrorRecovery) {
    m_ErrorRecovery = true;
    RecognitionError error;
    error.kind = kind;
    error.token = Current();
    error.expecting = expecting;
    ReportError(error);
  }
  Resync(follow);
}

// Stops in front of the follow token without consuming it. The end of input stops it too, even
// when absent from the set, so the loop always ends.
void ECalcParser::Resync(TokenSet follow) {
  while (Peek() != EndOfFile && (follow & Bit(Peek())) == 0) m_Input.Consume();
}

// Tests the depth the new parent would have: a child of 999 gives 1000 and passes, a child of 1000
// is refused. It has its own report-once flag because a long chain would otherwise add an error
// for each further operator. No tokens are skipped, as the input is still in step with the
// grammar.
bool ECalcParser::TooDeep(const ECalcToken& at, int childDepth) {
  if (childDepth + 1 <= MaxTreeDepth) return false;
  if (!m_TooDeepReported) {
    m_TooDeepReported = true;
    RecognitionError error;
    error.kind = RecognitionError::Kind::NestingTooDeep;
    error.token = at;
    ReportError(error);
  }
  return true;
}

ECalcParser::Tree ECalcParser::Join(ECalcToken op, Tree left, Tree right) {
  if (!left || !right) return left ? std::move(left) : std::move(right);  // an operand already failed
  // The left tree is kept and the operator and right operand are dropped; the recorded error marks
  // the result as incomplete.
  if (TooDeep(op, std::max(left->Depth(), right->Depth()))) return left;
  auto node = std::make_unique<ECalcTree>(std::move(op));
  node->AddChild(std::move(left));
  node->AddChild(std::move(right));
  return node;
}

// The operators join the follow set of the operands, so a broken operand resumes at the next
// operator. In "1 + * 2" the missing factor is reported once at "*", the multiplicative level then
// yields 2, and the outer level still builds (+ 1 2).
ECalcParser::Tree ECalcParser::BinaryLevel(TokenSet follow, TokenSet operators, SubRule operand) {
  const TokenSet inner = follow | operators;
  Tree left = (this->*operand)(inner);
  while ((operators & Bit(Peek())) != 0) {
    ECalcToken op = Take();
    Tree right = (this->*operand)(inner);
    left = Join(std::move(op), std::move(left), std::move(right));
  }
  return left;
}

ECalcParser::Tree ECalcParser::expression() {
  Tree tree = Logical(Bit(EndOfFile));
  // Leftover tokens are an error here: "1 2" parses 1 and then reports "mismatched input '2'
  // expecting EOF".
  if (Peek() != EndOfFile) Fail(RecognitionError::Kind::MismatchedToken, EndOfFile, Bit(EndOfFile));
  return tree;
}

ECalcParser::Tree ECalcParser::Logical(TokenSet follow) {
  return BinaryLevel(follow, Bit(OR), &ECalcParser::BooleanAnd);
}
ECalcParser::Tree ECalcParser::BooleanAnd(TokenSet follow) {
  return BinaryLevel(follow, Bit(AND), &ECalcParser::Equality);
}
ECalcParser::Tree ECalcParser::Equality(TokenSet follow) {
  return BinaryLevel(follow, Bit(EQUALS) | Bit(NOTEQUALS), &ECalcParser::Relational);
}
ECalcParser::Tree ECalcParser::Relational(TokenSet follow) {
  return BinaryLevel(follow, Bit(LT) | Bit(LTEQ) | Bit(GT) | Bit(GTEQ), &ECalcParser::Additive);
}
ECalcParser::Tree ECalcParser::Additive(TokenSet follow) {
  return BinaryLevel(follow, Bit(PLUS) | Bit(MINUS), &ECalcParser::Multiplicative);
}
ECalcParser::Tree ECalcParser::Multiplicative(TokenSet follow) {
  return BinaryLevel(follow, Bit(MULT) | Bit(DIV) | Bit(MOD), &ECalcParser::Power);
}
// Left-associative like the other levels, so a POW b POW c groups as (a POW b) POW c.
ECalcParser::Tree ECalcParser::Power(TokenSet follow) { return BinaryLevel(follow, Bit(POW), &ECalcParser::Unary); }

// The operand is a Primary, so two signs in a row are an error unless parenthesised, and a sign
// binds tighter than POW: minus 2 POW 2 negates first. Parentheses and call arguments come back
// through here, which makes it the one place where nesting is counted; 199 parentheses around a
// literal reach the limit of 200.
ECalcParser::Tree ECalcParser::Unary(TokenSet follow) {
  struct NestingGuard {
    int& n;
    ~NestingGuard() { --n; }
  } guard{++m_Nesting};
  if (m_Nesting > MaxNesting) {
    Fail(RecognitionError::Kind::NestingTooDeep, Invalid, follow);
    return nullptr;
  }
  const int la = Peek();
  if (la == NOT || la == MINUS) {
    ECalcToken op = Take();
    if (la == MINUS) {
      // Retyped so that the tree tells negation from subtraction; line and column stay those of
      // the sign.
      op.type = NEGATE;
      op.text = u"NEGATE";
    }
    Tree operand = Primary(follow);
    if (!operand) return nullptr;
    if (TooDeep(op, operand->Depth())) return nullptr;
    auto node = std::make_unique<ECalcTree>(std::move(op));
    node->AddChild(std::move(operand));
    return node;
  }
  return Primary(follow);
}

ECalcParser::Tree ECalcParser::Primary(TokenSet follow) {
  switch (Peek()) {
    case T31: {
      Take();
      // Parentheses leave no node of their own. If ")" is missing, the error is recorded and the
      // inner tree is still returned.
      Tree inner = Logical(follow | Bit(T32));
      Match(T32, follow);
      return inner;
    }
    case INTEGER:
    case FLOAT:
    case DATETIME:
    case BOOLEAN:
    case STRING:
    case IDENT:
    case T33: return Value(follow);
    default: Fail(RecognitionError::Kind::NoViableAlt, Invalid, follow); return nullptr;
  }
}

ECalcParser::Tree ECalcParser::Value(TokenSet follow) {
  switch (Peek()) {
    case INTEGER:
    case FLOAT:
    case DATETIME:
    case BOOLEAN:
    case STRING: return std::make_unique<ECalcTree>(Take());
    case IDENT: return Function(follow);
    case T33: return Parameter(follow);
    default: Fail(RecognitionError::Kind::NoViableAlt, Invalid, follow); return nullptr;
  }
}

ECalcParser::Tree ECalcParser::Function(TokenSet follow) {
  if (Peek() != IDENT) {
    Fail(RecognitionError::Kind::MismatchedToken, IDENT, follow);
    return nullptr;
  }
  auto node = std::make_unique<ECalcTree>(Take());
  if (!Match(T31, follow)) return nullptr;
  constexpr TokenSet argumentStart = Bit(STRING) | Bit(MINUS) | Bit(NOT) | Bit(INTEGER) | Bit(FLOAT) |
                                     Bit(DATETIME) | Bit(BOOLEAN) | Bit(IDENT) | Bit(T31) | Bit(T33);
  bool failed = false;
  // With no token that can start an argument, the list is taken as empty, so "f()" gives a node
  // without children.
  if ((argumentStart & Bit(Peek())) != 0) {
    const TokenSet inner = follow | Bit(T35) | Bit(T32);
    for (;;) {
      Tree argument = Logical(inner);
      if (!argument) {
        // Parsing goes on after a bad argument to find further errors and reach the closing
        // parenthesis, but the call itself will be dropped.
        failed = true;
      } else if (TooDeep(node->Token(), argument->Depth())) {
        failed = true;
      } else if (!failed) {
        node->AddChild(std::move(argument));
      }
      if (Peek() != T35) break;
      Take();
    }
  }
  // Match comes first so that ")" is consumed even when an argument failed.
  if (!Match(T32, follow) || failed) return nullptr;
  return node;
}

ECalcParser::Tree ECalcParser::Parameter(TokenSet follow) {
  if (!Match(T33, follow)) return nullptr;
  if (Peek() != IDENT && Peek() != INTEGER) {
    Fail(RecognitionError::Kind::MismatchedSet, IDENT, follow);
    return nullptr;
  }
  ECalcToken name = Take();
  if (!Match(T34, follow)) return nullptr;
  // The bracketed name becomes the child of a PARAM node, so "[hp]" prints as (PARAM hp). Both
  // nodes carry the position of the name, not of the bracket.
  ECalcToken param = name;
  param.type = PARAM;
  param.text = u"PARAM";
  auto node = std::make_unique<ECalcTree>(std::move(param));
  node->AddChild(std::make_unique<ECalcTree>(std::move(name)));
  return node;
}

// Unlike expression(), these entry points do not complain about tokens left after the rule.
ECalcParser::Tree ECalcParser::logicalExpression() { return Logical(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::booleanAndExpression() { return BooleanAnd(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::equalityExpression() { return Equality(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::relationalExpression() { return Relational(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::additiveExpression() { return Additive(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::multiplicativeExpression() { return Multiplicative(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::powerExpression() { return Power(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::unaryExpression() { return Unary(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::primaryExpression() { return Primary(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::value() { return Value(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::function() { return Function(Bit(EndOfFile)); }
ECalcParser::Tree ECalcParser::parameter() { return Parameter(Bit(EndOfFile)); }

}  // namespace Quellar
