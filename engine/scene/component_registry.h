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

/// Makes a component kind loadable from content under `Name`.
/// Only in an executable's own files (tests, benchmarks); library code registers in its folder's *_kinds.cpp.
#ifdef QUELLAR_LIBRARY_CODE
#define QUELLAR_REGISTER_COMPONENT(Type, Name) static_assert(false, "register library kinds in the folder's *_kinds.cpp")
#else
#define QUELLAR_REGISTER_COMPONENT(Type, Name)                                              \
  static const ::engine::detail::ComponentRegistration s_Registration_##Type##_{             \
      Name, [] { return std::unique_ptr<::engine::Component>(std::make_unique<Type>()); }}
#endif
