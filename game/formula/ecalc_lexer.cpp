/*
 * Splits a UTF-16 formula into tokens for a parser. NextToken marks the start position, picks a
 * rule by the first character and lets Consume advance, then Emit cuts the text between the start
 * and the current position. Bad input does not throw: it is reported as a diagnostic, some
 * characters are dropped, and scanning restarts with a new token. ECalcTokenStream drains the
 * lexer in its constructor and keeps the default-channel tokens for lookahead.
 */
#include "game/formula/ecalc_lexer.h"

#include <iostream>

#include "game/formula/formula_text.h"

namespace Quellar {

namespace {

// One output shared by all lexers, standard error until it is replaced; the function-local static
// is ready whenever the first diagnostic comes.
ECalcLexer::DiagnosticOutput& Output() {
  static ECalcLexer::DiagnosticOutput output = [](const std::string& line) { std::cerr << line << '\n'; };
  return output;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsHex(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// Leaves out control characters, the quote (0x27), the backslash (0x5C) and 0xFFFF; LexString
// handles the quote and the backslash itself.
bool IsStringChar(char16_t c) {
  return (c >= 0x20 && c <= 0x26) || (c >= 0x28 && c <= 0x5B) || (c >= 0x5D && c <= 0xFFFE);
}

// A character as shown in a diagnostic: quoted, control characters as backslash sequences.
std::string Display(int c) {
  switch (c) {
    case -1: return "'<EOF>'";
    case '\n': return "'\\n'";
    case '\r': return "'\\r'";
    case '\t': return "'\\t'";
    case '\'': return "'\\''";
    default: break;
  }
  if (c < 0x20) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'\\u00";
    out += kHex[(c >> 4) & 0xF];
    out += kHex[c & 0xF];
    out += '\'';
    return out;
  }
  std::string out = "'";
  out += FormulaText::ToUtf8(std::u16string(1, static_cast<char16_t>(c)));
  out += '\'';
  return out;
}

}  // namespace

ECalcLexer::ECalcLexer(std::u16string input) : m_Input(std::move(input)) {}

void ECalcLexer::SetDiagnosticOutput(DiagnosticOutput output) { Output() = std::move(output); }

// An empty function turns the output off; Report still records the line in m_Diagnostics.
void ECalcLexer::WriteDiagnostic(const std::string& line) {
  if (Output()) Output()(line);
}

// Does no bounds check; callers test AtEnd() first.
char16_t ECalcLexer::LA(size_t ahead) const { return m_Input[m_Pos + ahead]; }

// The scanning code moves forward through here, which keeps line and column in step with m_Pos.
// Only a line feed starts a new line; a carriage return counts as a column.
void ECalcLexer::Consume() {
  if (m_Input[m_Pos] == u'\n') {
    ++m_Line;
    m_Column = 0;
  } else {
    ++m_Column;
  }
  ++m_Pos;
}

ECalcToken ECalcLexer::Emit(int type, int channel) {
  ECalcToken t;
  t.type = type;
  t.text = m_Input.substr(m_TokenStart, m_Pos - m_TokenStart);
  t.channel = channel;
  t.line = m_TokenLine;
  t.column = m_TokenColumn;
  t.startIndex = static_cast<int>(m_TokenStart);
  // The stop index is inclusive, so an empty token such as the end of input has a stop one below
  // its start.
  t.stopIndex = static_cast<int>(m_Pos) - 1;
  return t;
}

void ECalcLexer::Report(const std::string& message) {
  std::string line = "line " + std::to_string(m_Line) + ":" + std::to_string(m_Column) + " " + message;
  WriteDiagnostic(line);
  m_Diagnostics.push_back(std::move(line));
}

// The report names the current character, not the token's start, so it must come before the
// characters are dropped. Near the end of input fewer than two may be left.
void ECalcLexer::MismatchAndDropTwo(const std::string& expecting) {
  Report("mismatched character " + Display(AtEnd() ? -1 : LA()) + " expecting " + expecting);
  for (int i = 0; i < 2 && !AtEnd(); ++i) Consume();
}

void ECalcLexer::FailAndDropOne(const std::string& message) {
  Report(message + Display(AtEnd() ? -1 : LA()));
  if (!AtEnd()) Consume();
}

// Checks the escapes but does not decode them: the emitted text still has its quotes and
// backslashes. After false, what was read so far belongs to no token, because NextToken sets a new
// start.
bool ECalcLexer::LexString() {
  Consume();  // opening quote
  for (;;) {
    if (AtEnd()) {
      MismatchAndDropTwo(Display('\''));
      return false;
    }
    const char16_t c = LA();
    if (c == u'\'') {
      Consume();
      return true;
    }
    if (c == u'\\') {
      Consume();
      if (AtEnd()) {
        FailAndDropOne("no viable alternative at character ");
        return false;
      }
      const char16_t e = LA();
      if (e == u'n' || e == u'r' || e == u't' || e == u'\'' || e == u'\\') {
        Consume();
        continue;
      }
      if (e != u'u') {
        FailAndDropOne("no viable alternative at character ");
        return false;
      }
      Consume();
      for (int i = 0; i < 4; ++i) {
        if (AtEnd() || !IsHex(LA())) {
          MismatchAndDropTwo("a hex digit");
          return false;
        }
        Consume();
      }
      continue;
    }
    if (!IsStringChar(c)) {
      MismatchAndDropTwo(Display('\''));
      return false;
    }
    Consume();
  }
}

// Takes anything up to the next "#", line breaks included; whether the text is a date is not
// checked here.
bool ECalcLexer::LexDateTime() {
  Consume();  // opening "#"
  for (;;) {
    if (AtEnd() || LA() == 0xFFFF) {
      MismatchAndDropTwo(Display('#'));
      return false;
    }
    const char16_t c = LA();
    Consume();
    if (c == u'#') return true;
  }
}

ECalcToken ECalcLexer::NextToken() {
  using namespace ECalcTokenType;
  for (;;) {
    m_TokenStart = m_Pos;
    m_TokenLine = m_Line;
    m_TokenColumn = m_Column;
    if (AtEnd()) return Emit(EndOfFile);
    const char16_t c = LA();
    switch (c) {
      case u' ':
      case u'\t':
      case u'\n':
      case u'\f':
      // Whitespace becomes a token on the hidden channel, one per character, which
      // ECalcTokenStream filters out.
      case u'\r': Consume(); return Emit(WS, ECalcToken::HiddenChannel);
      case u'(': Consume(); return Emit(T31);
      case u')': Consume(); return Emit(T32);
      case u'[': Consume(); return Emit(T33);
      case u']': Consume(); return Emit(T34);
      case u',': Consume(); return Emit(T35);
      case u'+': Consume(); return Emit(PLUS);
      case u'-': Consume(); return Emit(MINUS);
      case u'*': Consume(); return Emit(MULT);
      case u'/': Consume(); return Emit(DIV);
      case u'%': Consume(); return Emit(MOD);
      case u'^': Consume(); return Emit(POW);
      case u'=':
        Consume();
        // "=" and "==" give the same token type, so both mean equality.
        if (!AtEnd() && LA() == u'=') Consume();
        return Emit(EQUALS);
      case u'<':
        Consume();
        if (!AtEnd() && LA() == u'=') {
          Consume();
          return Emit(LTEQ);
        }
        if (!AtEnd() && LA() == u'>') {
          Consume();
          return Emit(NOTEQUALS);
        }
        return Emit(LT);
      case u'>':
        Consume();
        if (!AtEnd() && LA() == u'=') {
          Consume();
          return Emit(GTEQ);
        }
        return Emit(GT);
      case u'!':
        Consume();
        if (!AtEnd() && LA() == u'=') {
          Consume();
          return Emit(NOTEQUALS);
        }
        return Emit(NOT);
      case u'&':
      case u'|':
        Consume();
        if (!AtEnd() && LA() == c) {
          Consume();
          return Emit(c == u'&' ? AND : OR);
        }
        // A single "&" or "|" is an error and costs the next two characters too: in "a | b" the
        // space and the b are dropped, leaving just a.
        MismatchAndDropTwo(Display(c));
        continue;
      case u'\'':
        if (LexString()) return Emit(STRING);
        continue;
      case u'#':
        if (LexDateTime()) return Emit(DATETIME);
        continue;
      default: break;
    }
    // A leading point skips the first digit loop, so ".5" is a FLOAT. A point needs a digit after
    // it: "1.x" is reported and dropped along with the x.
    if (IsDigit(c) || c == u'.') {
      while (!AtEnd() && IsDigit(LA())) Consume();
      if (AtEnd() || LA() != u'.') return Emit(INTEGER);
      Consume();  // the point
      if (AtEnd() || !IsDigit(LA())) {
        FailAndDropOne("required (...)+ loop did not match anything at character ");
        continue;
      }
      while (!AtEnd() && IsDigit(LA())) Consume();
      return Emit(FLOAT);
    }
    if (IsLetter(c)) {
      while (!AtEnd() && (IsLetter(LA()) || IsDigit(LA()))) Consume();
      // Keywords are compared after the whole word is read, so "order" stays an IDENT. The
      // comparison is case-sensitive, and "AND" is an IDENT as well.
      const std::u16string_view word(m_Input.data() + m_TokenStart, m_Pos - m_TokenStart);
      if (word == u"or") return Emit(OR);
      if (word == u"and") return Emit(AND);
      if (word == u"not") return Emit(NOT);
      if (word == u"true" || word == u"false") return Emit(BOOLEAN);
      return Emit(IDENT);
    }
    FailAndDropOne("no viable alternative at character ");
  }
}

// Reads the whole input at once, so lexer diagnostics are all written before the first token is
// used.
ECalcTokenStream::ECalcTokenStream(ECalcLexer& lexer) {
  for (;;) {
    ECalcToken t = lexer.NextToken();
    const bool end = t.type == ECalcTokenType::EndOfFile;
    if (t.channel == ECalcToken::DefaultChannel) m_Tokens.push_back(std::move(t));
    if (end) break;
  }
}

// LT(1) is the current token, and 0 or a negative k gives the same one. Looking past the end
// returns the last token instead of failing.
const ECalcToken& ECalcTokenStream::LT(int k) const {
  const size_t i = m_Index + static_cast<size_t>(k > 0 ? k - 1 : 0);
  return i < m_Tokens.size() ? m_Tokens[i] : m_Tokens.back();
}

void ECalcTokenStream::Consume() {
  // Stops on the last token, so m_Index stays valid however often this is called.
  if (m_Index + 1 < m_Tokens.size()) ++m_Index;
}

}  // namespace Quellar
