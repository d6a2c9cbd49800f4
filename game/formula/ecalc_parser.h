#pragma once
// Recursive-descent parser of the formula grammar. Each rule parses one level of precedence and
// returns its tree; every two-operand level is left-associative. Recognition errors are collected,
// not printed: after an error the rule skips tokens until one that can follow it and parsing goes on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/formula/ecalc_lexer.h"
#include "game/formula/ecalc_tree.h"

namespace Quellar {

struct RecognitionError {
  enum class Kind {
    MismatchedToken,  // a required token is missing or different
    MismatchedSet,    // a parameter holds neither an identifier nor an integer
    NoViableAlt,      // no alternative of a rule fits the next token
    NestingTooDeep,   // more nesting than the evaluator can follow safely
  };
  Kind kind = Kind::NoViableAlt;
  ECalcToken token;  // the offending token
  int expecting = ECalcTokenType::Invalid;

  std::string Message() const;
  /// "line " + line + ":" + column of the offending token.
  std::string Header() const;
};

class ECalcParser {
 public:
  /// Parenthesis, call and unary nesting beyond this is refused (the evaluator recurses per level).
  static constexpr int MaxNesting = 200;
  /// Trees deeper than this (long operator chains included) are refused for the same reason.
  static constexpr int MaxTreeDepth = 1000;
  /// Token names by type, used in error messages.
  static const char* const tokenNames[36];

  explicit ECalcParser(ECalcTokenStream& input);

  /// The whole input: logicalExpression, then the end of input.
  std::unique_ptr<ECalcTree> expression();
  std::unique_ptr<ECalcTree> logicalExpression();
  std::unique_ptr<ECalcTree> booleanAndExpression();
  std::unique_ptr<ECalcTree> equalityExpression();
  std::unique_ptr<ECalcTree> relationalExpression();
  std::unique_ptr<ECalcTree> additiveExpression();
  std::unique_ptr<ECalcTree> multiplicativeExpression();
  std::unique_ptr<ECalcTree> powerExpression();
  std::unique_ptr<ECalcTree> unaryExpression();
  std::unique_ptr<ECalcTree> primaryExpression();
  std::unique_ptr<ECalcTree> value();
  std::unique_ptr<ECalcTree> function();
  std::unique_ptr<ECalcTree> parameter();

  /// Appends the error to the list; nothing is printed.
  void ReportError(const RecognitionError& error);
  bool HasError() const { return !m_Errors.empty(); }
  /// Message of the first error ("" when there is none).
  std::string ErrorMessage() const;
  /// Position header of the first error ("" when there is none).
  std::string ErrorPosition() const;
  const std::vector<RecognitionError>& Errors() const { return m_Errors; }

  /// A token as shown in messages: its text in single quotes, "<EOF>" at the end.
  static std::string TokenDisplay(const ECalcToken& token);
  /// "EOF" or the entry of the token-name table.
  static std::string TokenName(int type);

 private:
  using TokenSet = uint64_t;
  using Tree = std::unique_ptr<ECalcTree>;
  using SubRule = Tree (ECalcParser::*)(TokenSet);

  static constexpr TokenSet Bit(int type) { return TokenSet{1} << (type + 1); }

  Tree Logical(TokenSet follow);
  Tree BooleanAnd(TokenSet follow);
  Tree Equality(TokenSet follow);
  Tree Relational(TokenSet follow);
  Tree Additive(TokenSet follow);
  Tree Multiplicative(TokenSet follow);
  Tree Power(TokenSet follow);
  Tree Unary(TokenSet follow);
  Tree Primary(TokenSet follow);
  Tree Value(TokenSet follow);
  Tree Function(TokenSet follow);
  Tree Parameter(TokenSet follow);
  // One left-associative level: operand (op operand)*.
  Tree BinaryLevel(TokenSet follow, TokenSet operators, SubRule operand);
  Tree Join(ECalcToken op, Tree left, Tree right);
  // Reports (once) a node that would be deeper than MaxTreeDepth.
  bool TooDeep(const ECalcToken& at, int childDepth);

  int Peek() const { return m_Input.LA(1); }
  const ECalcToken& Current() const { return m_Input.LT(1); }
  ECalcToken Take();
  bool Match(int type, TokenSet follow);
  void Fail(RecognitionError::Kind kind, int expecting, TokenSet follow);
  void Resync(TokenSet follow);

  ECalcTokenStream& m_Input;
  std::vector<RecognitionError> m_Errors;
  bool m_ErrorRecovery = false;  // quiet until the next token matches, so one fault gives one error
  bool m_TooDeepReported = false;
  int m_Nesting = 0;
};

}  // namespace Quellar
