#pragma once
// A node of the syntax tree: one token (its type and text) and its ordered children. Parentheses,
// brackets, commas and the end of input never become nodes.
#include <memory>
#include <string>
#include <vector>

#include "game/formula/ecalc_token.h"

namespace Quellar {

class ECalcTree {
 public:
  explicit ECalcTree(ECalcToken token) : m_Token(std::move(token)) {}

  int Type() const { return m_Token.type; }
  const std::u16string& Text() const { return m_Token.text; }
  const ECalcToken& Token() const { return m_Token; }
  int ChildCount() const { return static_cast<int>(m_Children.size()); }
  const ECalcTree* Child(int i) const { return m_Children[static_cast<size_t>(i)].get(); }
  void AddChild(std::unique_ptr<ECalcTree> child);
  /// Levels from this node down to its deepest leaf (a leaf is 1).
  int Depth() const { return m_Depth; }

  /// Nested-list form, e.g. "(+ 1 (* 2 3))" for 1+2*3.
  std::string ToStringTree() const;

 private:
  ECalcToken m_Token;
  std::vector<std::unique_ptr<ECalcTree>> m_Children;
  int m_Depth = 1;
};

}  // namespace Quellar
