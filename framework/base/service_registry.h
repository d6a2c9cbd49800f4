#pragma once
// Framework services are components on the persistent root object. Each registers itself here
// when it wakes, so that the game's entry point can look every one up once, by kind.
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"

namespace framework {

class ServiceRegistry {
 public:
  static ServiceRegistry& Instance();

  void Register(engine::Component* service);
  void Unregister(engine::Component* service);
  /// The registered service of kind T (or derived from T); nullptr when none.
  template <typename T>
  T* Get() const {
    for (auto* s : m_Services)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }
  const std::vector<engine::Component*>& All() const { return m_Services; }
  void Clear() { m_Services.clear(); }

 private:
  std::vector<engine::Component*> m_Services;
};

/// Base of every framework service component: registers on Awake, unregisters on destroy.
class ServiceComponent : public engine::Component {
 public:
  void Awake() override { ServiceRegistry::Instance().Register(this); }
  void OnDestroy() override { ServiceRegistry::Instance().Unregister(this); }
};

}  // namespace framework
