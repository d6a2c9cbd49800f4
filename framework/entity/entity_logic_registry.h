#pragma once
// Entity logic types by name ("Quellar.Car"), so a show request can name the behaviour to add.
//
//   QUELLAR_REGISTER_ENTITY_LOGIC(Car, "Quellar.Car");   // in the logic's .cpp file
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "framework/entity/entity_logic.h"

namespace framework {

using EntityLogicFactory = std::function<std::unique_ptr<EntityLogic>()>;

class EntityLogicRegistry {
 public:
  static EntityLogicRegistry& Instance();

  void Register(const std::string& typeName, EntityLogicFactory factory);
  template <typename T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::unique_ptr<EntityLogic>(std::make_unique<T>()); });
    m_Names[std::type_index(typeid(T))] = typeName;
  }
  bool Has(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  /// A new logic of the named type; nullptr when the name is unknown.
  std::unique_ptr<EntityLogic> Create(const std::string& typeName) const;
  /// Registered name of a class registered with Register<T>; "" otherwise.
  std::string NameOf(std::type_index type) const;

 private:
  std::map<std::string, EntityLogicFactory> m_Factories;
  std::map<std::type_index, std::string> m_Names;
};

namespace detail {
template <typename T>
struct EntityLogicRegistration {
  explicit EntityLogicRegistration(const char* name) { EntityLogicRegistry::Instance().Register<T>(name); }
};
}  // namespace detail

}  // namespace framework

/// Makes an entity logic class showable by `Name` (put in the class's .cpp file).
#define QUELLAR_REGISTER_ENTITY_LOGIC(Type, Name) \
  static const ::framework::detail::EntityLogicRegistration<Type> s_EntityLogicRegistration_##Type##_{Name}
