/*
 * Holds the one registry of component kinds, created on first use.
 */
#include "engine/scene/component_registry.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

}  // namespace engine
