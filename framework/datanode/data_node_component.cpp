/*
 * Stores the values in one flat map keyed by the whole path string. Separators mean nothing to a
 * lookup, so "Run.Hits" and "Run/Hits" are two different nodes, and setting either creates no
 * "Run" node. Getters without a default go through Find and throw on a missing node or the wrong
 * type; those with a default return it in both cases.
 */
#include "framework/datanode/data_node_component.h"

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"

namespace framework {

using engine::Log;

DataNodeComponent::DataNodeComponent() = default;

std::string DataNodeComponent::NodeName(const std::string& path) {
  size_t cut = path.find_last_of("./");
  // Without a separator the whole path is the name; a path that ends in one, such as "Run.", gives
  // an empty name.
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

const DataNodeComponent::Value& DataNodeComponent::Find(const std::string& path) const {
  auto it = m_Nodes.find(path);
  if (it == m_Nodes.end())
    throw engine::KeyNotFoundException(Log::Fmt("Data node is not exist, path '{0}', node '{1}'.", path, NodeName(path)));
  return it->second;
}

bool DataNodeComponent::GetBool(const std::string& path) const {
  const Value& v = Find(path);
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  throw engine::InvalidCastException(Log::Fmt("Data node '{0}' holds an int, not a bool.", path));
}

bool DataNodeComponent::GetBool(const std::string& path, bool defaultValue) const {
  auto it = m_Nodes.find(path);
  if (it == m_Nodes.end()) return defaultValue;
  const bool* b = std::get_if<bool>(&it->second);
  return b ? *b : defaultValue;
}

// Creates a missing node and also replaces an int held there, so a node's type is that of its last
// Set call.
void DataNodeComponent::SetBool(const std::string& path, bool value) { m_Nodes[path] = value; }

int DataNodeComponent::GetInt(const std::string& path) const {
  const Value& v = Find(path);
  if (const int* i = std::get_if<int>(&v)) return *i;
  throw engine::InvalidCastException(Log::Fmt("Data node '{0}' holds a bool, not an int.", path));
}

int DataNodeComponent::GetInt(const std::string& path, int defaultValue) const {
  auto it = m_Nodes.find(path);
  if (it == m_Nodes.end()) return defaultValue;
  const int* i = std::get_if<int>(&it->second);
  return i ? *i : defaultValue;
}

void DataNodeComponent::SetInt(const std::string& path, int value) { m_Nodes[path] = value; }

bool DataNodeComponent::HasNode(const std::string& path) const { return m_Nodes.count(path) > 0; }

bool DataNodeComponent::RemoveNode(const std::string& path) { return m_Nodes.erase(path) > 0; }

void DataNodeComponent::Clear() { m_Nodes.clear(); }

std::vector<std::string> DataNodeComponent::GetAllNodePaths() const {
  std::vector<std::string> out;
  out.reserve(m_Nodes.size());
  // The map is ordered, so the paths come out sorted, not in the order they were set.
  for (const auto& [path, value] : m_Nodes) out.push_back(path);
  return out;
}

}  // namespace framework
