// The engine/physics folder's kinds, registered under the names content files use.
#include "engine/engine_kinds.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/component_registry.h"

namespace engine {

// The function-local static runs the lambda on the first call only, and C++ makes that
// initialisation thread-safe, so calling this again registers nothing twice. The cast to void
// silences the unused-variable warning.
void RegisterEnginePhysicsKinds() {
  static const bool registered = [] {
    auto& components = ComponentRegistry::Instance();
    components.Register<BoxCollider>("BoxCollider");
    components.Register<SphereCollider>("SphereCollider");
    components.Register<MeshCollider>("MeshCollider");
    components.Register<Rigidbody>("Rigidbody");
    return true;
  }();
  (void)registered;
}

}  // namespace engine
