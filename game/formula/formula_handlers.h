#pragma once
// Callbacks through which the caller answers parameters and functions by name, and the lists that
// hold them (added and removed like event handlers, called in the order of adding).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/formula/formula_value.h"

namespace Quellar {

class ParameterArgs {
 public:
  /// None until a callback answers.
  const FormulaValue& Result() const { return m_Result; }
  void SetResult(FormulaValue result) { m_Result = std::move(result); }
  bool HasResult() const { return !m_Result.IsNone(); }

 private:
  FormulaValue m_Result;
};

class FunctionArgs {
 public:
  /// The evaluated arguments of the call.
  const std::vector<FormulaValue>& Parameters() const { return m_Parameters; }
  void SetParameters(std::vector<FormulaValue> parameters) { m_Parameters = std::move(parameters); }
  const FormulaValue& Result() const { return m_Result; }
  void SetResult(FormulaValue result) { m_Result = std::move(result); }
  bool HasResult() const { return !m_Result.IsNone(); }

 private:
  std::vector<FormulaValue> m_Parameters;
  FormulaValue m_Result;
};

using EvaluateParameterHandler = std::function<void(const std::string& name, ParameterArgs& args)>;
using EvaluateFunctionHandler = std::function<void(const std::string& name, FunctionArgs& args)>;

/// Parameter name (case-sensitive) to value; a value may be an Expression, evaluated when read.
using ParameterTable = std::map<std::string, FormulaValue>;

namespace detail {
inline uint64_t NextHandlerId() {
  static uint64_t s_NextId = 0;
  return ++s_NextId;
}
}  // namespace detail

template <class Handler>
class HandlerList {
 public:
  using Id = uint64_t;

  /// Adds a handler; the id removes it again.
  Id Add(Handler handler) {
    const Id id = detail::NextHandlerId();
    m_Entries.push_back({id, std::make_shared<const Handler>(std::move(handler))});
    return id;
  }
  bool Remove(Id id) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
      if (it->id == id) {
        m_Entries.erase(it);
        return true;
      }
    }
    return false;
  }
  /// Appends every handler of `other` (same ids, so removing from either list works alike).
  void AddAll(const HandlerList& other) { m_Entries.insert(m_Entries.end(), other.m_Entries.begin(), other.m_Entries.end()); }
  void Clear() { m_Entries.clear(); }
  bool Empty() const { return m_Entries.empty(); }
  size_t Count() const { return m_Entries.size(); }

  /// Calls every handler in order. A handler may add or remove handlers while it runs.
  template <class... Args>
  void Invoke(Args&... args) const {
    for (size_t i = 0; i < m_Entries.size(); ++i) {
      const std::shared_ptr<const Handler> handler = m_Entries[i].handler;
      if (*handler) (*handler)(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    std::shared_ptr<const Handler> handler;
  };
  std::vector<Entry> m_Entries;
};

}  // namespace Quellar
