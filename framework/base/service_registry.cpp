/*
 * Keeps one process-wide list of service pointers, in registration order and without owning them,
 * so a service must unregister before it is destroyed.
 */
#include "framework/base/service_registry.h"

#include <algorithm>

namespace framework {

ServiceRegistry& ServiceRegistry::Instance() {
  static ServiceRegistry registry;
  return registry;
}

void ServiceRegistry::Register(engine::Component* service) {
  if (std::find(m_Services.begin(), m_Services.end(), service) == m_Services.end()) m_Services.push_back(service);
}

void ServiceRegistry::Unregister(engine::Component* service) {
  m_Services.erase(std::remove(m_Services.begin(), m_Services.end(), service), m_Services.end());
}

}  // namespace framework
