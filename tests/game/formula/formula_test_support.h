/*
 * Collects the lexer's diagnostic lines in a vector for as long as one guard object lives, so that
 * a test can assert on them.
 */
#pragma once
// Captures the lexer's diagnostic lines for the duration of a test.
#include <string>
#include <vector>

#include "game/formula/ecalc_lexer.h"

namespace Quellar::FormulaTest {

class DiagnosticCapture {
 public:
  DiagnosticCapture() {
    ECalcLexer::SetDiagnosticOutput([this](const std::string& line) { m_Lines.push_back(line); });
  }
  ~DiagnosticCapture() {
    // The earlier sink points at this object, so it must be replaced before the vector goes.
    ECalcLexer::SetDiagnosticOutput([](const std::string&) {});
  }
  DiagnosticCapture(const DiagnosticCapture&) = delete;
  DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

  const std::vector<std::string>& Lines() const { return m_Lines; }
  void Clear() { m_Lines.clear(); }

 private:
  std::vector<std::string> m_Lines;
};

}  // namespace Quellar::FormulaTest
