#pragma once
// Form logic types by name ("Quellar.MenuForm"), named by a layout's "logic" key or by the game's resolver.
//
//   QUELLAR_REGISTER_UI_FORM_LOGIC(MenuForm, "Quellar.MenuForm");   // in the form's .cpp file
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "framework/ui/ui_form_logic.h"

namespace framework {

using UIFormLogicFactory = std::function<std::unique_ptr<UIFormLogic>()>;

class UIFormLogicRegistry {
 public:
  static UIFormLogicRegistry& Instance();

  void Register(const std::string& typeName, UIFormLogicFactory factory);
  template <typename T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::unique_ptr<UIFormLogic>(std::make_unique<T>()); });
    m_Names[std::type_index(typeid(T))] = typeName;
  }
  bool Has(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  /// A new logic of the named type; nullptr when the name is unknown.
  std::unique_ptr<UIFormLogic> Create(const std::string& typeName) const;
  /// Registered name of a class registered with Register<T>; "" otherwise.
  std::string NameOf(std::type_index type) const;

 private:
  std::map<std::string, UIFormLogicFactory> m_Factories;
  std::map<std::type_index, std::string> m_Names;
};

namespace detail {
template <typename T>
struct UIFormLogicRegistration {
  explicit UIFormLogicRegistration(const char* name) { UIFormLogicRegistry::Instance().Register<T>(name); }
};
}  // namespace detail

}  // namespace framework

/// Makes a form logic class openable by `Name` (put in the class's .cpp file).
#define QUELLAR_REGISTER_UI_FORM_LOGIC(Type, Name) \
  static const ::framework::detail::UIFormLogicRegistration<Type> s_UIFormLogicRegistration_##Type##_{Name}
