#pragma once
// Tokens of the formula language and their type numbers, shared by the lexer, the parser and the
// syntax tree.
#include <string>

namespace Quellar {

namespace ECalcTokenType {
enum : int {
  EndOfFile = -1,
  Invalid = 0,
  PARAM = 4,
  NEGATE = 5,
  STRING = 6,
  OR = 7,
  AND = 8,
  EQUALS = 9,
  NOTEQUALS = 10,
  LT = 11,
  LTEQ = 12,
  GT = 13,
  GTEQ = 14,
  PLUS = 15,
  MINUS = 16,
  MULT = 17,
  DIV = 18,
  MOD = 19,
  POW = 20,
  NOT = 21,
  INTEGER = 22,
  FLOAT = 23,
  DATETIME = 24,
  BOOLEAN = 25,
  IDENT = 26,
  EscapeSequence = 27,
  UnicodeEscape = 28,
  HexDigit = 29,
  WS = 30,
  T31 = 31,  // "("
  T32 = 32,  // ")"
  T33 = 33,  // "["
  T34 = 34,  // "]"
  T35 = 35,  // ","
  Tokens = 36,
};
}  // namespace ECalcTokenType

struct ECalcToken {
  static constexpr int DefaultChannel = 0;
  static constexpr int HiddenChannel = 99;

  int type = ECalcTokenType::Invalid;
  std::u16string text;  // the characters covered, quotes and "#" included
  int channel = DefaultChannel;
  int line = 1;    // of the first character, from 1
  int column = 0;  // of the first character, from 0, in 16-bit units
  int startIndex = 0;
  int stopIndex = -1;
};

}  // namespace Quellar
