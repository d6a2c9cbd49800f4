/*
 * Turns a formula's text into a value. Compile lexes and parses the text into a tree, or into a
 * stored syntax error, and CompileCached keeps either outcome for later calls on the same thread.
 * Both Evaluate overloads end in EvaluateWith, which refuses re-entry, loads a new
 * EvaluationVisitor with the handlers and the parameter table, and sends it through the tree.
 */
#include "game/formula/expression.h"

#include <unordered_map>
#include <vector>

#include "game/formula/ecalc_lexer.h"
#include "game/formula/ecalc_parser.h"
#include "game/formula/evaluation_visitor.h"
#include "game/formula/formula_exceptions.h"
#include "game/formula/formula_text.h"
#include "game/formula/logical_expression.h"

namespace Quellar {

namespace {

// What one parse of a text yields: the diagnostic lines written while lexing, and either the
// first syntax error or the expression tree.
struct CompiledFormula {
  std::vector<std::string> diagnostics;
  std::string error;
  std::shared_ptr<const LogicalExpression> root;
};

// A syntax error is recorded rather than thrown, so that a failed parse can be cached like a good
// one. In that case root stays null, which is why the error must be checked before the tree is
// used.
std::shared_ptr<const CompiledFormula> Compile(const std::u16string& text) {
  ECalcLexer lexer(text);  // writes its diagnostics as it goes
  ECalcTokenStream tokens(lexer);
  ECalcParser parser(tokens);
  const std::unique_ptr<ECalcTree> tree = parser.expression();
  auto compiled = std::make_shared<CompiledFormula>();
  // Copied after parsing, because the lexer adds to these lines while it runs.
  compiled->diagnostics = lexer.Diagnostics();
  if (parser.HasError()) {
    compiled->error = parser.ErrorMessage() + " " + parser.ErrorPosition();
  } else {
    compiled->root = LogicalExpression::Create(tree.get());
  }
  return compiled;
}

constexpr size_t kCacheCapacity = 256;

struct ParseCache {
  bool enabled = true;
  std::unordered_map<std::u16string, std::shared_ptr<const CompiledFormula>> entries;
};

// Each thread has its own cache, so no lock is needed; switching it off or clearing it affects the
// calling thread alone.
ParseCache& Cache() {
  thread_local ParseCache cache;
  return cache;
}

std::shared_ptr<const CompiledFormula> CompileCached(const std::u16string& text) {
  ParseCache& cache = Cache();
  if (!cache.enabled) return Compile(text);
  const auto it = cache.entries.find(text);
  if (it != cache.entries.end()) {
    // Compile writes these lines while lexing; a cache hit skips the lexer, so they are written
    // again here.
    for (const auto& line : it->second->diagnostics) ECalcLexer::WriteDiagnostic(line);
    return it->second;
  }
  auto compiled = Compile(text);
  // A full cache is emptied whole: the 257th distinct text drops the 256 kept ones. Shared
  // ownership keeps a tree alive for an evaluation still walking it.
  if (cache.entries.size() >= kCacheCapacity) cache.entries.clear();  // configuration holds a few dozen texts
  cache.entries.emplace(text, compiled);
  return compiled;
}

}  // namespace

Expression::Expression(std::string text) : Expression(FormulaText::FromUtf8(text)) {}

// A null pointer becomes an empty text and so meets the same exception.
Expression::Expression(const char* text) : Expression(text != nullptr ? std::string(text) : std::string()) {}

Expression::Expression(std::u16string text)
    : expression(std::move(text)), parameters(std::make_shared<ParameterTable>()) {
  // Tests the member, since the argument has already been moved from.
  if (expression.empty()) throw FormulaArgumentException("Expression can't be empty", "expression");
}

void Expression::SetParameters(std::shared_ptr<ParameterTable> table) {
  // A null table is replaced by an empty one, because Parameters() dereferences the pointer
  // unchecked.
  parameters = table ? std::move(table) : std::make_shared<ParameterTable>();
}

FormulaValue Expression::Evaluate() { return EvaluateWith(parameters, m_EvaluateFunction, m_EvaluateParameter); }

FormulaValue Expression::Evaluate(const std::shared_ptr<ParameterTable>& table,
                                  const HandlerList<EvaluateFunctionHandler>& moreFunctions,
                                  const HandlerList<EvaluateParameterHandler>& moreParameters) {
  // Merging into a copy keeps the other formula's handlers from staying on this object.
  HandlerList<EvaluateFunctionHandler> functions = m_EvaluateFunction;
  functions.AddAll(moreFunctions);
  HandlerList<EvaluateParameterHandler> parameterHandlers = m_EvaluateParameter;
  parameterHandlers.AddAll(moreParameters);
  return EvaluateWith(table ? table : parameters, functions, parameterHandlers);
}

FormulaValue Expression::EvaluateWith(const std::shared_ptr<ParameterTable>& table,
                                      const HandlerList<EvaluateFunctionHandler>& functions,
                                      const HandlerList<EvaluateParameterHandler>& parameterHandlers) {
  // A formula that reads itself through its parameter table would never finish.
  if (m_Evaluating) throw EvaluationException("Formula refers back to itself through its parameters");
  // Clears the flag on return and on throw; otherwise one failed evaluation would block later
  // ones. It is created after the re-entry check, so a refused nested call leaves the outer call's
  // flag set.
  struct Busy {
    bool& flag;
    ~Busy() { flag = false; }
  } busy{m_Evaluating};
  m_Evaluating = true;

  EvaluationVisitor visitor;
  visitor.EvaluateFunction().AddAll(functions);
  visitor.EvaluateParameter().AddAll(parameterHandlers);
  visitor.SetParameters(table);
  // This local pointer keeps the tree alive if a nested formula empties the cache during the walk.
  const std::shared_ptr<const CompiledFormula> compiled = CompileCached(expression);
  if (!compiled->error.empty()) throw EvaluationException(compiled->error);
  compiled->root->Accept(visitor);
  return visitor.Result();
}

// Goes past the cache and throws at once on a syntax error, unlike Compile.
std::unique_ptr<ECalcTree> Expression::Parse(const std::u16string& text) {
  ECalcLexer lexer(text);
  ECalcTokenStream tokens(lexer);
  ECalcParser parser(tokens);
  std::unique_ptr<ECalcTree> tree = parser.expression();
  if (parser.HasError()) throw EvaluationException(parser.ErrorMessage() + " " + parser.ErrorPosition());
  return tree;
}

void Expression::SetParseCacheEnabled(bool enabled) {
  Cache().enabled = enabled;
  if (!enabled) Cache().entries.clear();
}

bool Expression::ParseCacheEnabled() { return Cache().enabled; }

void Expression::ClearParseCache() { Cache().entries.clear(); }

}  // namespace Quellar
