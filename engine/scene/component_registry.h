#pragma once
// Component kinds by the names content files use ("type": "MeshRenderer").
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static ComponentRegistry& Instance();

  void Register(const std::string& typeName, Factory factory);
  template <typename T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::make_unique<T>(); });
  }
  /// nullptr when the name is unknown.
  std::unique_ptr<Component> Create(const std::string& typeName) const;
  bool Has(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Factory> m_Factories;
};

namespace detail {
struct ComponentRegistration {
  ComponentRegistration(const char* name, ComponentRegistry::Factory f) {
    ComponentRegistry::Instance().Register(name, std::move(f));
  }
};
}  // namespace detail

}  // namespace engine

/// Makes a component kind loadable from content under `Name` (put in the kind's .cpp file).
#define QUELLAR_REGISTER_COMPONENT(Type, Name)                                              \
  static const ::engine::detail::ComponentRegistration s_Registration_##Type##_{             \
      Name, [] { return std::unique_ptr<::engine::Component>(std::make_unique<Type>()); }}
