// The game/effects folder's kinds, registered under the names content files use.
#include "game/game_kinds.h"

#include "engine/scene/component_registry.h"
#include "game/effects/glimo_delay.h"
#include "game/effects/glimo_point_light_control.h"
#include "game/effects/glimo_position_over_lifetime.h"
#include "game/effects/glimo_radial_blur.h"
#include "game/effects/glimo_radial_blur_control.h"
#include "game/effects/glimo_random_position.h"
#include "game/effects/glimo_rotate.h"
#include "game/effects/glimo_rotate_over_lifetime.h"
#include "game/effects/glimo_shake_control.h"
#include "game/effects/glimo_sorting_object.h"
#include "game/effects/glimo_start_random_rotation.h"
#include "game/effects/glimo_uv_animation.h"
#include "game/effects/pickup_fade.h"
#include "game/effects/set_flow_tex_material.h"
#include "game/effects/shader_animation.h"
#include "game/effects/ui_depth.h"

namespace Quellar {

// Registration hangs on a function-local static, so the first call does the work and later calls
// change nothing. The strings are written out apart from the class names: renaming a class leaves
// content working, while changing a string breaks the content that uses it. A new effect component
// in this folder needs its own line here and its header above.
void RegisterGameEffectsKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<GlimoDelay>("GlimoDelay");
    components.Register<GlimoPointLightControl>("GlimoPointLightControl");
    components.Register<GlimoPositionOverLifetime>("GlimoPositionOverLifetime");
    // Its base, GlimoImageEffectBase, is not in this list: it has no OnRenderImage of its own and
    // serves only to be derived from.
    components.Register<GlimoRadialBlur>("GlimoRadialBlur");
    components.Register<GlimoRadialBlurControl>("GlimoRadialBlurControl");
    components.Register<GlimoRandomPosition>("GlimoRandomPosition");
    components.Register<GlimoRotate>("GlimoRotate");
    components.Register<GlimoRotateOverLifetime>("GlimoRotateOverLifetime");
    components.Register<GlimoShakeControl>("GlimoShakeControl");
    components.Register<GlimoSortingObject>("GlimoSortingObject");
    components.Register<GlimoStartRandomRotation>("GlimoStartRandomRotation");
    components.Register<GlimoUvAnimation>("GlimoUvAnimation");
    components.Register<PickupFade>("PickupFade");
    components.Register<SetFlowTexMaterial>("SetFlowTexMaterial");
    components.Register<ShaderAnimation>("ShaderAnimation");
    components.Register<UIDepth>("UIDepth");
    // The value carries no result; it gives the static something to be initialised with, which is
    // what makes the lambda run once.
    return true;
  }();
  (void)registered;
}

}  // namespace Quellar
