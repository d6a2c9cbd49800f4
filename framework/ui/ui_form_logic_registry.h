#pragma once
// Form logic types by name ("Quellar.MenuForm"), named by a layout's "logic" key or by the game's resolver.
//
//   forms.Register<MenuForm>("Quellar.MenuForm");   // in game/ui/ui_kinds.cpp
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/named_registry.h"
#include "framework/ui/ui_form_logic.h"

namespace framework {

using UIFormLogicFactory = std::function<std::unique_ptr<UIFormLogic>()>;

class UIFormLogicRegistry : public engine::NamedRegistry<UIFormLogic> {
 public:
  UIFormLogicRegistry() : NamedRegistry("UI form logic type") {}
  static UIFormLogicRegistry& Instance();
};

namespace detail {
template <typename T>
struct UIFormLogicRegistration {
  explicit UIFormLogicRegistration(const char* name) { UIFormLogicRegistry::Instance().Register<T>(name); }
};
}  // namespace detail

}  // namespace framework

/// Makes a form logic class openable by `Name`.
/// Only in an executable's own files (tests, benchmarks); library code registers in its folder's *_kinds.cpp.
#ifdef QUELLAR_LIBRARY_CODE
#define QUELLAR_REGISTER_UI_FORM_LOGIC(Type, Name) static_assert(false, "register library kinds in the folder's *_kinds.cpp")
#else
#define QUELLAR_REGISTER_UI_FORM_LOGIC(Type, Name) \
  static const ::framework::detail::UIFormLogicRegistration<Type> s_UIFormLogicRegistration_##Type##_{Name}
#endif
