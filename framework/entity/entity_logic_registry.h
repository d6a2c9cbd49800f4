#pragma once
// Entity logic types by name ("Quellar.Car"), so a show request can name the behaviour to add.
//
//   entityLogics.Register<Car>("Quellar.Car");   // in game/run/run_kinds.cpp
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/named_registry.h"
#include "framework/entity/entity_logic.h"

namespace framework {

using EntityLogicFactory = std::function<std::unique_ptr<EntityLogic>()>;

class EntityLogicRegistry : public engine::NamedRegistry<EntityLogic> {
 public:
  EntityLogicRegistry() : NamedRegistry("Entity logic type") {}
  static EntityLogicRegistry& Instance();
};

namespace detail {
template <typename T>
struct EntityLogicRegistration {
  explicit EntityLogicRegistration(const char* name) { EntityLogicRegistry::Instance().Register<T>(name); }
};
}  // namespace detail

}  // namespace framework

/// Makes an entity logic class showable by `Name`.
/// Only in an executable's own files (tests, benchmarks); library code registers in its folder's *_kinds.cpp.
#ifdef QUELLAR_LIBRARY_CODE
#define QUELLAR_REGISTER_ENTITY_LOGIC(Type, Name) static_assert(false, "register library kinds in the folder's *_kinds.cpp")
#else
#define QUELLAR_REGISTER_ENTITY_LOGIC(Type, Name) \
  static const ::framework::detail::EntityLogicRegistration<Type> s_EntityLogicRegistration_##Type##_{Name}
#endif
