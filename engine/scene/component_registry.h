#pragma once
// Component kinds by the names content files use ("type": "MeshRenderer").
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/named_registry.h"

namespace engine {

class ComponentRegistry : public NamedRegistry<Component> {
 public:
  ComponentRegistry() : NamedRegistry("Component type") {}
  static ComponentRegistry& Instance();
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
