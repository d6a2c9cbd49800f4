#pragma once
// The data-node blackboard: bool and int values under string paths, in memory only.
// A path may have segments separated by '.' or '/' ("Run.Stats/Hits"); the last segment is the node's name.
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "framework/base/service_registry.h"

namespace framework {

class DataNodeComponent : public ServiceComponent {
 public:
  using Value = std::variant<bool, int>;

  DataNodeComponent();

  /// Throws engine::KeyNotFoundException when the node was never set, and
  /// engine::InvalidCastException when it holds an int.
  bool GetBool(const std::string& path) const;
  /// The node's value, or `defaultValue` when it is missing or holds another type.
  bool GetBool(const std::string& path, bool defaultValue) const;
  void SetBool(const std::string& path, bool value);

  /// Throws engine::KeyNotFoundException when the node was never set, and
  /// engine::InvalidCastException when it holds a bool.
  int GetInt(const std::string& path) const;
  int GetInt(const std::string& path, int defaultValue) const;
  void SetInt(const std::string& path, int value);

  bool HasNode(const std::string& path) const;
  /// Removes the node; false when there was none.
  bool RemoveNode(const std::string& path);
  void Clear();
  int Count() const { return static_cast<int>(m_Nodes.size()); }
  std::vector<std::string> GetAllNodePaths() const;

  /// The last segment of a path ("Run.Stats/Hits" -> "Hits").
  static std::string NodeName(const std::string& path);

 private:
  const Value& Find(const std::string& path) const;

  std::map<std::string, Value> m_Nodes;
};

}  // namespace framework
