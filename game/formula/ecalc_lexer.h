#pragma once
// Splits a formula text into tokens. Characters that start no token and tokens that break off are
// reported as one diagnostic line each ("line L:C message") and dropped; lexing then resumes, so a
// lexical error never fails a formula by itself.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/formula/ecalc_token.h"

namespace Quellar {

class ECalcLexer {
 public:
  using DiagnosticOutput = std::function<void(const std::string& line)>;

  explicit ECalcLexer(std::u16string input);

  /// The next token, whitespace included (on the hidden channel); EndOfFile from then on.
  ECalcToken NextToken();

  /// Every diagnostic line this lexer wrote, in order.
  const std::vector<std::string>& Diagnostics() const { return m_Diagnostics; }

  /// Where diagnostic lines go (standard error by default; an empty function drops them).
  static void SetDiagnosticOutput(DiagnosticOutput output);
  /// Writes one line to the current diagnostic output.
  static void WriteDiagnostic(const std::string& line);

 private:
  char16_t LA(size_t ahead = 0) const;
  bool AtEnd(size_t ahead = 0) const { return m_Pos + ahead >= m_Input.size(); }
  void Consume();
  ECalcToken Emit(int type, int channel = ECalcToken::DefaultChannel);
  void Report(const std::string& message);
  // A token broke off at the current character: it and one character more are dropped.
  void MismatchAndDropTwo(const std::string& expecting);
  // The current character cannot continue the token: it alone is dropped.
  void FailAndDropOne(const std::string& message);

  bool LexString();
  bool LexDateTime();
  bool LexNumber();

  std::u16string m_Input;
  size_t m_Pos = 0;
  int m_Line = 1;
  int m_Column = 0;
  size_t m_TokenStart = 0;
  int m_TokenLine = 1;
  int m_TokenColumn = 0;
  std::vector<std::string> m_Diagnostics;
};

/// The channel-0 tokens of a whole formula, read from the lexer at once, ending with EndOfFile.
class ECalcTokenStream {
 public:
  explicit ECalcTokenStream(ECalcLexer& lexer);

  /// Token k ahead (1 = the current one); EndOfFile past the end.
  const ECalcToken& LT(int k) const;
  int LA(int k) const { return LT(k).type; }
  void Consume();
  size_t Index() const { return m_Index; }
  const std::vector<ECalcToken>& Tokens() const { return m_Tokens; }

 private:
  std::vector<ECalcToken> m_Tokens;
  size_t m_Index = 0;
};

}  // namespace Quellar
