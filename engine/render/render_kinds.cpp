// The engine/render folder's kinds, registered under the names content files use.
#include "engine/engine_kinds.h"

#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/component_registry.h"

namespace engine {

// The body runs inside a static's initialiser, so it executes on the first call only and later
// calls do nothing. The strings are the type names content files use, so renaming one breaks the
// content that mentions it, while renaming the C++ class does not.
void RegisterEngineRenderKinds() {
  static const bool registered = [] {
    auto& components = ComponentRegistry::Instance();
    components.Register<Camera>("Camera");
    components.Register<ContactShadow>("ContactShadow");
    components.Register<Light>("Light");
    components.Register<ParticleSystem>("ParticleSystem");
    components.Register<RenderSettings>("RenderSettings");
    components.Register<MeshFilter>("MeshFilter");
    components.Register<MeshRenderer>("MeshRenderer");
    return true;
  }();
  (void)registered;
}

}  // namespace engine
