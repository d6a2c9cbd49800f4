#pragma once
// Kinds created by the names content uses: components ("MeshRenderer"), rows ("Quellar.DRCar"),
// procedures, entity logics, form logics. One mechanism for all of them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/log.h"

namespace engine {

template <typename Base>
class NamedRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Base>()>;

  /// `kind` names what is registered, for the log ("Procedure type").
  explicit NamedRegistry(std::string kind) : m_Kind(std::move(kind)) {}

  void Register(const std::string& typeName, Factory factory) {
    if (typeName.empty() || !factory) {
      Log::Error("{0} name or factory is invalid.", m_Kind);
      return;
    }
    if (m_Factories.count(typeName)) Log::Warning("{0} '{1}' is registered twice.", m_Kind, typeName);
    m_Factories[typeName] = std::move(factory);
  }
  template <typename T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::unique_ptr<Base>(std::make_unique<T>()); });
    m_Names[std::type_index(typeid(T))] = typeName;
  }
  bool Has(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  /// A new object of the named kind; nullptr when the name is unknown.
  std::unique_ptr<Base> Create(const std::string& typeName) const {
    auto it = m_Factories.find(typeName);
    return it == m_Factories.end() ? nullptr : it->second();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    out.reserve(m_Factories.size());
    for (const auto& entry : m_Factories) out.push_back(entry.first);
    return out;
  }
  /// The name a class was registered under with Register<T>; "" otherwise.
  std::string NameOf(std::type_index type) const {
    auto it = m_Names.find(type);
    return it == m_Names.end() ? std::string() : it->second;
  }

 private:
  std::string m_Kind;
  std::map<std::string, Factory> m_Factories;
  std::map<std::type_index, std::string> m_Names;
};

}  // namespace engine
