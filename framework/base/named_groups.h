#pragma once
// The named groups a service keeps (sound groups, UI groups, entity groups), in the order they were
// added: looked up by name and listed the same way by every service.
#include <memory>
#include <string>
#include <vector>

namespace framework {

/// The group with this name; nullptr when none has it.
template <typename Group>
Group* FindNamedGroup(const std::vector<std::unique_ptr<Group>>& groups, const std::string& name) {
  for (const auto& g : groups)
    if (g->Name() == name) return g.get();
  return nullptr;
}

/// Every group, in the order they were added.
template <typename Group>
std::vector<Group*> AllGroups(const std::vector<std::unique_ptr<Group>>& groups) {
  std::vector<Group*> out;
  out.reserve(groups.size());
  for (const auto& g : groups) out.push_back(g.get());
  return out;
}

}  // namespace framework
