/*
 * Maintains each node's depth as children are attached and prints a tree recursively.
 */
#include "game/formula/ecalc_tree.h"

#include <algorithm>

#include "game/formula/formula_text.h"

namespace Quellar {

// The child must be non-null and already complete: its depth is read once, so later additions
// below it would not reach this node.
void ECalcTree::AddChild(std::unique_ptr<ECalcTree> child) {
  m_Depth = std::max(m_Depth, child->Depth() + 1);
  m_Children.push_back(std::move(child));
}

std::string ECalcTree::ToStringTree() const {
  std::string text = FormulaText::ToUtf8(m_Token.text);
  if (m_Children.empty()) return text;
  std::string out = "(";
  out += text;
  for (const auto& child : m_Children) {
    out += ' ';
    out += child->ToStringTree();
  }
  return out + ")";
}

}  // namespace Quellar
