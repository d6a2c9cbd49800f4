// The formula grammar: tokens, precedence and associativity, the tree, syntax errors and the
// recovery from lexical errors.
#include <ostream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/formula/ecalc_lexer.h"
#include "game/formula/ecalc_parser.h"
#include "game/formula/formula_text.h"
#include "tests/game/formula/formula_test_support.h"

namespace Quellar {
namespace {

using FormulaTest::DiagnosticCapture;
namespace T = ECalcTokenType;

// Result of one parse, flattened to strings so that it can be compared after the lexer and parser
// are gone. After a success message and position stay empty; after an error tree does.
struct ParseOutcome {
  std::string tree;  // nested-list form, "" when the parse failed
  std::string message;
  std::string position;
  std::vector<std::string> diagnostics;
};

// Runs the whole chain on UTF-8 text: lexer, token stream, parser, then the tree printed as a
// nested list. Lexical diagnostics are returned beside the result and do not decide it: "1+$2"
// yields both a tree and one diagnostic line.
ParseOutcome ParseText(const std::string& text) {
  // Must exist before any token is read, because lines written earlier would not reach it. Being
  // declared first, it is also destroyed last.
  DiagnosticCapture capture;
  ECalcLexer lexer(FormulaText::FromUtf8(text));
  ECalcTokenStream tokens(lexer);
  ECalcParser parser(tokens);
  auto tree = parser.expression();
  ParseOutcome out;
  if (parser.HasError()) {
    out.message = parser.ErrorMessage();
    out.position = parser.ErrorPosition();
  } else {
    // EXPECT rather than ASSERT: a fatal assertion does a plain return, which does not compile in
    // a function that returns a value. The check below therefore has to guard the null tree
    // itself.
    EXPECT_NE(tree, nullptr) << text;
    if (tree) out.tree = tree->ToStringTree();
  }
  out.diagnostics = capture.Lines();
  return out;
}

// Reads tokens straight from the lexer, without a parser, and keeps those on the default channel,
// so whitespace is missing from the result. If given, diagnostics is overwritten with the lines of
// this run, not appended to.
std::vector<ECalcToken> Lex(const std::string& text, std::vector<std::string>* diagnostics = nullptr) {
  DiagnosticCapture capture;
  ECalcLexer lexer(FormulaText::FromUtf8(text));
  std::vector<ECalcToken> out;
  for (;;) {
    ECalcToken t = lexer.NextToken();
    // The end token is the only way out of the loop and is not stored, so the sizes the tests
    // check count real tokens only.
    if (t.type == T::EndOfFile) break;
    if (t.channel == ECalcToken::DefaultChannel) out.push_back(t);
  }
  if (diagnostics) *diagnostics = capture.Lines();
  return out;
}

// Converts the token texts back to UTF-8, so that a mismatch prints as readable strings and the
// expectations can be plain literals.
std::vector<std::string> Texts(const std::vector<ECalcToken>& tokens) {
  std::vector<std::string> out;
  for (const auto& t : tokens) out.push_back(FormulaText::ToUtf8(t.text));
  return out;
}

// ---------------------------------------------------------------------------------------------
// The edge cases of the grammar, one row each: either the tree or the first syntax error, and how
// many lexical diagnostic lines were written.

struct GrammarCase {
  // One row of the table below. Rows with a tree leave message and position null. Rows without one
  // must set both, since they are compared as strings and a null pointer there would be undefined
  // behaviour.
  const char* input;
  const char* tree;      // expected nested-list form, or nullptr when an error is expected
  const char* message;   // expected ErrorMessage
  const char* position;  // expected ErrorPosition
  // Checked in both kinds of row, because a dropped character may or may not leave a formula that
  // still parses.
  size_t diagnostics;
};
// Test output names the case, not its bytes.
void PrintTo(const GrammarCase& c, std::ostream* os) { *os << c.input; }

// Lines count from 1 and columns from 0, so the second minus of "--3" is at 1:1. Every binary
// operator here groups to the left, the power too: "2^3^2" is (2^3)^2, or 64, not 512. Unary minus
// binds tighter than the power, so "-2^2" squares -2. A name needs a '(' after it, which is why
// "x" and "TRUE" fail at the end of input. "5e3" is read as 5 and the name e3, so the error is at
// column 1. In "1 $ 2" the '$' is dropped and the parser trips over the 2.
const GrammarCase kGrammarCases[] = {
    {"1+2*3", "(+ 1 (* 2 3))", nullptr, nullptr, 0},
    {"(1+2)*3", "(* (+ 1 2) 3)", nullptr, nullptr, 0},
    {"10-4-3", "(- (- 10 4) 3)", nullptr, nullptr, 0},
    {"2^3^2", "(^ (^ 2 3) 2)", nullptr, nullptr, 0},
    {"-2^2", "(^ (NEGATE 2) 2)", nullptr, nullptr, 0},
    {"2*-3", "(* 2 (NEGATE 3))", nullptr, nullptr, 0},
    {"--3", nullptr, "no viable alternative at input '-'", "line 1:1", 0},
    {"not true and false", "(and (not true) false)", nullptr, nullptr, 0},
    {"[a] or [b] and [c]", "(or (PARAM a) (and (PARAM b) (PARAM c)))", nullptr, nullptr, 0},
    {"1 < 2 = true", "(= (< 1 2) true)", nullptr, nullptr, 0},
    {"orange(1)", "(orange 1)", nullptr, nullptr, 0},
    {"[or]", nullptr, "mismatched input 'or' expecting IDENT or INTEGER", "line 1:1", 0},
    {"[args0]", "(PARAM args0)", nullptr, nullptr, 0},
    {"[Args0]", "(PARAM Args0)", nullptr, nullptr, 0},
    {"[0]", "(PARAM 0)", nullptr, nullptr, 0},
    {"Max(1,2)", "(Max 1 2)", nullptr, nullptr, 0},
    {"Max()", "Max", nullptr, nullptr, 0},
    {"Max(1,)", nullptr, "no viable alternative at input ')'", "line 1:6", 0},
    {"'it\\'s'", "'it\\'s'", nullptr, nullptr, 0},
    {"'a", nullptr, "no viable alternative at input '<EOF>'", "line 1:2", 1},
    {"#2018-01-01#", "#2018-01-01#", nullptr, nullptr, 0},
    {".5", ".5", nullptr, nullptr, 0},
    {"5.", nullptr, "no viable alternative at input '<EOF>'", "line 1:2", 1},
    {"1 $ 2", nullptr, "mismatched input '2' expecting EOF", "line 1:4", 1},
    {"1+$2", "(+ 1 2)", nullptr, nullptr, 1},
    {"   ", nullptr, "no viable alternative at input '<EOF>'", "line 1:3", 0},
    {"TRUE", nullptr, "mismatched input '<EOF>' expecting '('", "line 1:4", 0},
    // Further shapes of the same rules.
    {"1 - -1", "(- 1 (NEGATE 1))", nullptr, nullptr, 0},
    {"1--1", "(- 1 (NEGATE 1))", nullptr, nullptr, 0},
    {"2^-1", "(^ 2 (NEGATE 1))", nullptr, nullptr, 0},
    {"-(1+2)", "(NEGATE (+ 1 2))", nullptr, nullptr, 0},
    {"not (1 = 2)", "(not (= 1 2))", nullptr, nullptr, 0},
    {"not not true", nullptr, "no viable alternative at input 'not'", "line 1:4", 0},
    {"-not true", nullptr, "no viable alternative at input 'not'", "line 1:1", 0},
    {"1 || 2 && 3", "(|| 1 (&& 2 3))", nullptr, nullptr, 0},
    {"1 <> 2 != 3 == 4", "(== (!= (<> 1 2) 3) 4)", nullptr, nullptr, 0},
    {"1 <= 2 >= 3 > 4 < 5", "(< (> (>= (<= 1 2) 3) 4) 5)", nullptr, nullptr, 0},
    {"8 / 4 % 3 * 2", "(* (% (/ 8 4) 3) 2)", nullptr, nullptr, 0},
    {"f(g(1), [x], 'a')", "(f (g 1) (PARAM x) 'a')", nullptr, nullptr, 0},
    {"f(,1)", nullptr, "mismatched input ',' expecting ')'", "line 1:2", 0},
    {"f(1 2)", nullptr, "mismatched input '2' expecting ')'", "line 1:4", 0},
    {"(1", nullptr, "mismatched input '<EOF>' expecting ')'", "line 1:2", 0},
    {")", nullptr, "no viable alternative at input ')'", "line 1:0", 0},
    {"1 +", nullptr, "no viable alternative at input '<EOF>'", "line 1:3", 0},
    {"[1.5]", nullptr, "mismatched input '1.5' expecting IDENT or INTEGER", "line 1:1", 0},
    {"[]", nullptr, "mismatched input ']' expecting IDENT or INTEGER", "line 1:1", 0},
    {"[a b]", nullptr, "mismatched input 'b' expecting ']'", "line 1:3", 0},
    {"x", nullptr, "mismatched input '<EOF>' expecting '('", "line 1:1", 0},
    {"5e3", nullptr, "mismatched input 'e3' expecting EOF", "line 1:1", 0},
    {"1 +\n  2 3", nullptr, "mismatched input '3' expecting EOF", "line 2:4", 0},
    {"1 #a\nb#", nullptr, "mismatched input '#a\\nb#' expecting EOF", "line 1:2", 0},
    {"1 'x\\ty'", nullptr, "mismatched input ''x\\ty'' expecting EOF", "line 1:2", 0},
    {" \t\r\n\f1\n+\n2 ", "(+ 1 2)", nullptr, nullptr, 0},
};

class FormulaGrammarTest : public ::testing::TestWithParam<GrammarCase> {};

// Error rows do not look at the tree, and tree rows also demand an empty message, so a formula
// that parses only after an error cannot pass as a success.
TEST_P(FormulaGrammarTest, BuildsTheTreeOrReportsTheFirstError) {
  const GrammarCase& c = GetParam();
  const ParseOutcome out = ParseText(c.input);
  if (c.tree != nullptr) {
    EXPECT_EQ(out.message, "") << c.input;
    EXPECT_EQ(out.tree, c.tree) << c.input;
  } else {
    EXPECT_EQ(out.message, c.message) << c.input;
    EXPECT_EQ(out.position, c.position) << c.input;
  }
  EXPECT_EQ(out.diagnostics.size(), c.diagnostics) << c.input;
}

// Each row becomes a test of its own, so one failing formula does not hide the others.
INSTANTIATE_TEST_SUITE_P(EdgeCases, FormulaGrammarTest, ::testing::ValuesIn(kGrammarCases));

// ---------------------------------------------------------------------------------------------
// Token types, keyword boundaries and the tree's node types.

TEST(FormulaLexerTest, EveryTokenKindHasItsType) {
  // The text and the expected list match by position. Word and symbol spellings share a type: or
  // with ||, and with &&, not with !, = with ==, != with <>. The text #d# already counts as
  // DATETIME, so the lexer looks at the delimiters and does not check that a date stands between
  // them.
  const auto tokens = Lex("a() or || and && = == != <> < <= > >= + - * / % ^ ! not 12 1.5 .5 #d# true false 'q' [ ] ,");
  const std::vector<int> expected = {T::IDENT, T::T31,   T::T32,   T::OR,       T::OR,      T::AND,     T::AND,
                                     T::EQUALS, T::EQUALS, T::NOTEQUALS, T::NOTEQUALS, T::LT,  T::LTEQ, T::GT,
                                     T::GTEQ,  T::PLUS,  T::MINUS, T::MULT,     T::DIV,     T::MOD,     T::POW,
                                     T::NOT,   T::NOT,   T::INTEGER, T::FLOAT,  T::FLOAT,   T::DATETIME, T::BOOLEAN,
                                     T::BOOLEAN, T::STRING, T::T33, T::T34,     T::T35};
  // Fatal, because the loop below indexes both lists with the same i.
  ASSERT_EQ(tokens.size(), expected.size());
  for (size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i].type, expected[i]) << "token " << i;
}

// Each word contains a keyword with extra letters or in another case and must come out as a single
// IDENT. Two tokens would mean that the keyword was split off, for example "orx" as or and x.
TEST(FormulaLexerTest, KeywordsOnlyInLowerCaseAndOnlyAsWholeWords) {
  for (const char* word : {"orx", "note", "true1", "and_", "True", "AND", "NOT", "Or", "falsey", "_or"}) {
    const auto tokens = Lex(word);
    ASSERT_EQ(tokens.size(), 1u) << word;
    EXPECT_EQ(tokens[0].type, T::IDENT) << word;
  }
  // A keyword ends at a parenthesis just as at a space. The tokens are or ( not ( true, so the
  // keywords sit at 0, 2 and 4. The open parentheses do not matter, because no parser runs.
  const auto tokens = Lex("or(not(true");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].type, T::OR);
  EXPECT_EQ(tokens[2].type, T::NOT);
  EXPECT_EQ(tokens[4].type, T::BOOLEAN);
}

TEST(FormulaLexerTest, WhitespaceIsHiddenAndPositionsCountLinesAndColumns) {
  DiagnosticCapture capture;
  // Uses the lexer directly because Lex would discard the hidden tokens this test is about.
  ECalcLexer lexer(u"1 +\n\t22");
  std::vector<ECalcToken> all;
  for (ECalcToken t = lexer.NextToken(); t.type != T::EndOfFile; t = lexer.NextToken()) all.push_back(t);
  // Each whitespace character is a token of its own: 1, space, +, newline, tab, 22. If newline and
  // tab were joined there would be five.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[1].type, T::WS);
  EXPECT_EQ(all[1].channel, ECalcToken::HiddenChannel);
  const ECalcToken& last = all.back();
  EXPECT_EQ(last.type, T::INTEGER);
  EXPECT_EQ(last.line, 2);
  EXPECT_EQ(last.column, 1);
  EXPECT_EQ(last.startIndex, 5);
  EXPECT_EQ(last.stopIndex, 6);
}

// The lexer recognises escapes but does not decode them, so the token text equals the source text.
// The string ends in an escaped backslash, which must not be taken as escaping the closing quote.
// The date holds a space, which must not split it.
TEST(FormulaLexerTest, StringsAndDatesKeepTheirDelimitersAndEscapes) {
  const auto tokens = Lex("'a\\n\\u00e9\\\\' #2018-01-01 10:00#");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].type, T::STRING);
  EXPECT_EQ(FormulaText::ToUtf8(tokens[0].text), "'a\\n\\u00e9\\\\'");
  EXPECT_EQ(tokens[1].type, T::DATETIME);
  EXPECT_EQ(FormulaText::ToUtf8(tokens[1].text), "#2018-01-01 10:00#");
}

// The tree is PLUS with two children: NEGATE over PARAM over the name, and the call, whose node is
// the function name itself with the arguments as children. Parentheses and commas leave no node,
// hence two children for f. A unary minus has the type NEGATE rather than MINUS, so code that
// walks the tree can tell the two apart by type alone.
TEST(FormulaParserTest, NodesCarryTheTokenTypes) {
  DiagnosticCapture capture;
  ECalcLexer lexer(u"-[a] + f(1.5, not true)");
  ECalcTokenStream tokens(lexer);
  ECalcParser parser(tokens);
  auto tree = parser.expression();
  ASSERT_FALSE(parser.HasError());
  ASSERT_EQ(tree->Type(), T::PLUS);
  const ECalcTree* negate = tree->Child(0);
  EXPECT_EQ(negate->Type(), T::NEGATE);
  EXPECT_EQ(negate->Child(0)->Type(), T::PARAM);
  EXPECT_EQ(negate->Child(0)->Child(0)->Type(), T::IDENT);
  const ECalcTree* call = tree->Child(1);
  EXPECT_EQ(call->Type(), T::IDENT);
  ASSERT_EQ(call->ChildCount(), 2);
  EXPECT_EQ(call->Child(0)->Type(), T::FLOAT);
  EXPECT_EQ(call->Child(1)->Type(), T::NOT);
}

// The table is indexed by token type, so these entries catch a shift between the names and the
// type constants.
TEST(FormulaParserTest, TokenNameTable) {
  EXPECT_STREQ(ECalcParser::tokenNames[0], "<invalid>");
  EXPECT_STREQ(ECalcParser::tokenNames[T::EscapeSequence], "EscapeSequence");
  EXPECT_STREQ(ECalcParser::tokenNames[T::T31], "'('");
  EXPECT_STREQ(ECalcParser::tokenNames[T::T35], "','");
  EXPECT_EQ(ECalcParser::TokenName(T::EndOfFile), "EOF");
}

TEST(FormulaParserTest, KeepsParsingAfterAnErrorButReportsTheFirst) {
  DiagnosticCapture capture;
  // Each call holds one mistake: the 2 at column 4 lacks a comma before it, and g has a comma
  // where an argument or ')' belongs.
  ECalcLexer lexer(u"f(1 2) + g(,)");
  ECalcTokenStream tokens(lexer);
  ECalcParser parser(tokens);
  parser.expression();
  ASSERT_TRUE(parser.HasError());
  // Only a lower bound, so that a change in how the parser recovers may add follow-up errors
  // without breaking this test. The first error must stay the same.
  EXPECT_GE(parser.Errors().size(), 2u);
  EXPECT_EQ(parser.ErrorMessage(), "mismatched input '2' expecting ')'");
  EXPECT_EQ(parser.ErrorPosition(), "line 1:4");
}

// Nesting that would exhaust the stack is refused with an error rather than a crash.
TEST(FormulaParserTest, RefusesNestingBeyondTheLimits) {
  const std::string deepParens = std::string(100000, '(') + "1" + std::string(100000, ')');
  // Deep without a single parenthesis: + groups to the left, so each further "+1" pushes the sum
  // so far one level down, about 5000 levels in the end.
  std::string longChain = "1";
  for (int i = 0; i < 5000; ++i) longChain += "+1";
  std::string deepCalls;
  for (int i = 0; i < 5000; ++i) deepCalls += "f(";
  deepCalls += "1" + std::string(5000, ')');
  for (const std::string& text : {deepParens, longChain, deepCalls}) {
    const ParseOutcome out = ParseText(text);
    // A result of 0 from rfind with start 0 means that the message begins with this text. The
    // token named after it depends on where each limit is hit and is left open.
    EXPECT_EQ(out.message.rfind("expression nested too deeply at input ", 0), 0u) << out.message;
  }
  // Reasonable depth is fine.
  std::string moderate;
  // Each round adds a negation and a parenthesis, so the limits must leave room for 150 of both
  // together.
  for (int i = 0; i < 150; ++i) moderate += "-(";
  moderate += "1" + std::string(150, ')');
  EXPECT_EQ(ParseText(moderate).message, "");
}

// ---------------------------------------------------------------------------------------------
// Lexical recovery: what is dropped after each kind of lexical error, and the diagnostic line.

struct RecoveryCase {
  // One faulty text with the tokens that survive it and the complete diagnostic lines in order.
  // Unlike GrammarCase, which only counts the lines, this fixes their wording and position.
  const char* input;
  std::vector<std::string> tokens;  // channel-0 token texts that survive
  std::vector<std::string> diagnostics;
};
// Test output names the case, not its bytes.
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.input; }

class FormulaLexicalRecoveryTest : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(FormulaLexicalRecoveryTest, DropsWhatTheRulesSay) {
  const RecoveryCase& c = GetParam();
  std::vector<std::string> diagnostics;
  // Lex fills diagnostics while this line is evaluated, so the comparison of the tokens has to
  // come before that of the lines.
  EXPECT_EQ(Texts(Lex(c.input, &diagnostics)), c.tokens) << c.input;
  EXPECT_EQ(diagnostics, c.diagnostics) << c.input;
}

// In "1&2+3" the '&', the misfit 2 and the '+' after it are lost, leaving 1 and 3. In the text
// with the tab, the quote, ab, the tab and c go and d survives; the quote after d then opens a new
// string that runs to the end at column 9, hence the second line. Where a closing quote would be
// left over like this, some rows double it, so that it reads as an empty string and the rest lexes
// normally.
INSTANTIATE_TEST_SUITE_P(
    Rules, FormulaLexicalRecoveryTest,
    ::testing::Values(
        // A character that starts no token is dropped alone.
        RecoveryCase{"1 $ 2", {"1", "2"}, {"line 1:2 no viable alternative at character '$'"}},
        RecoveryCase{"a\v;b", {"a", "b"},
                     {"line 1:1 no viable alternative at character '\\u000b'",
                      "line 1:2 no viable alternative at character ';'"}},
        RecoveryCase{"1\n\n  @", {"1"}, {"line 3:2 no viable alternative at character '@'"}},
        // A lone & or | loses itself, the character that did not fit and one more.
        RecoveryCase{"1&2+3", {"1", "3"}, {"line 1:2 mismatched character '2' expecting '&'"}},
        RecoveryCase{"1|", {"1"}, {"line 1:2 mismatched character '<EOF>' expecting '|'"}},
        // An unclosed string or date loses everything read, the misfit and one more.
        RecoveryCase{"'ab\tcd' 1", {"d"},
                     {"line 1:3 mismatched character '\\t' expecting '\\''",
                      "line 1:9 mismatched character '<EOF>' expecting '\\''"}},
        RecoveryCase{"#2018", {}, {"line 1:5 mismatched character '<EOF>' expecting '#'"}},
        RecoveryCase{"1 #a\xEF\xBF\xBFxy# 2", {"1", "y"},
                     {"line 1:4 mismatched character '\xEF\xBF\xBF' expecting '#'",
                      "line 1:10 mismatched character '<EOF>' expecting '#'"}},
        // A bad hex digit of \u: misfit and one more.
        RecoveryCase{"'\\u12g4x'' 9", {"x", "''", "9"}, {"line 1:5 mismatched character 'g' expecting a hex digit"}},
        // A bad escape letter: the characters read and the letter.
        RecoveryCase{"'a\\qb'' 7", {"b", "''", "7"}, {"line 1:3 no viable alternative at character 'q'"}},
        // A point without a digit after it: the characters read and the next one.
        RecoveryCase{"5.x+1", {"+", "1"},
                     {"line 1:2 required (...)+ loop did not match anything at character 'x'"}},
        RecoveryCase{"1 + . 2", {"1", "+", "2"},
                     {"line 1:5 required (...)+ loop did not match anything at character ' '"}},
        RecoveryCase{"5.", {}, {"line 1:2 required (...)+ loop did not match anything at character '<EOF>'"}}));

}  // namespace
}  // namespace Quellar
