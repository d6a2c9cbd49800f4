/*
 * Each late update turns the pickup's depth before the camera and the car's distance past it into
 * a share from 0 to 1, and swaps renderer materials when that share changes. ViewOf supplies the
 * camera and car, Shown does the arithmetic, and Apply alone touches the materials. `m_Shown` must
 * match what the renderers hold, since Apply decides by it when to save the original materials.
 */
#include "game/effects/pickup_fade.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/object_loader.h"
#include "framework/procedure/procedure_component.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"

namespace Quellar {

namespace {

// The camera and the car as this frame sees them, worked out once for all pickups.
struct View {
  const engine::World* world = nullptr;
  int64_t frame = -1;
  bool camera = false;
  engine::Vector3 eye{0.0f};
  engine::Vector3 forward{0.0f, 0.0f, 1.0f};
  std::optional<float> carZ;  // how far along the road the car is (the road runs along world +z)
};

// Rebuilds from defaults when the world or frame differs, so a camera or car that is gone leaves
// no old position behind. The reference is to one shared static, which a later call may overwrite.
const View& ViewOf(const engine::World& world) {
  static View view;
  const int64_t frame = world.GetTime().frameCount;
  if (view.world == &world && view.frame == frame) return view;
  view = View();
  view.world = &world;
  view.frame = frame;
  engine::Camera* camera = engine::Camera::Main(world);
  if (!camera) return view;
  view.camera = true;
  view.eye = camera->GetTransform().Position();
  view.forward = camera->GetTransform().Forward();
  GameBase* game = ProcedureMain::CurrentRun();
  if (Car* car = game ? game->MyCar() : nullptr) view.carZ = car->GetTransform().Position().z;
  return view;
}

}  // namespace

// The smaller of two ramps wins. With `nearHide` 2.5, `fadeLength` 3 and `passLength` 0, a depth
// of 4 gives (4 - 2.5) / 3 = 0.5 and a car 2 past gives 1 - 2 / 3 = 0.33, so 0.33 is returned.
float PickupFade::Shown(float depth, std::optional<float> carPast, float fadeLength, float nearHide,
                        float passLength) {
  const float span = std::max(fadeLength, 0.01f);
  float shown = std::clamp((depth - nearHide) / span, 0.0f, 1.0f);
  if (carPast) shown = std::min(shown, std::clamp(1.0f - (*carPast - passLength) / span, 0.0f, 1.0f));
  return shown;
}

void PickupFade::LateUpdate() {
  // The list is built once, so renderers added below the object later do not fade. Meshes go in
  // first, which makes the visibility test below ask a mesh whenever there is one.
  if (!m_PartsFound) {
    for (engine::MeshRenderer* r : GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
      m_Parts.push_back({r, false, {}, nullptr});
    for (engine::ParticleSystem* p : GetGameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
      m_Parts.push_back({p, true, {}, nullptr});
    m_PartsFound = true;
  }
  if (m_Parts.empty()) return;
  // A pickup no camera sees, drawn whole, has nothing to change.
  if (m_Shown == 1.0f && !m_Parts.front().renderer->IsVisible()) return;
  const View& view = ViewOf(*GetWorld());
  float shown = 1.0f;
  if (view.camera) {
    const engine::Vector3 at = GetTransform().Position();
    // Distance along the view direction, negative behind the camera, where the clamp in Shown
    // makes it 0.
    const float depth = glm::dot(at - view.eye, view.forward);
    std::optional<float> carPast;
    if (view.carZ) carPast = *view.carZ - at.z;
    shown = Shown(depth, carPast, fadeLength, nearHide, passLength);
  }
  // Rounding limits how often materials change: 0.33 becomes 3/8. Eighths are exact in a float, so
  // Apply can compare with 0 and 1 directly.
  Apply(std::round(shown * 8.0f) / 8.0f);
}

void PickupFade::Apply(float shown) {
  if (shown == m_Shown) return;
  const bool wasWhole = m_Shown == 1.0f;
  m_Shown = shown;
  for (Part& part : m_Parts) {
    engine::Renderer* r = part.renderer;
    // Only on leaving 1 does the renderer still hold its own materials; reading them later would
    // save the faded copy instead.
    if (wasWhole) part.own = r->SharedMaterials();
    if (shown == 1.0f) {
      r->SetSharedMaterials(part.own);
      continue;
    }
    if (shown == 0.0f || part.own.empty() || !part.own.front()) {
      r->SetSharedMaterials({});  // a renderer without a material is culled as before and not drawn
      continue;
    }
    // A clone, so that other users of the same material do not fade too; it is kept for later
    // fades.
    if (!part.faded) {
      part.faded = part.own.front()->Clone();
      if (!part.particles) {
        if (auto shader = engine::Shader::Find("Transparent/Diffuse")) part.faded->SetShader(shader);
        part.faded->SetRenderQueue(3000);
      }
    }
    // Starting from the original colour keeps the steps from multiplying: an alpha of 0.8 at a
    // share of 0.5 is 0.4, whatever was drawn before.
    engine::Vector4 c = part.own.front()->Color();
    c.a *= shown;
    part.faded->SetColor(c);
    r->SetSharedMaterial(part.faded);
  }
}

// Without this a pickup disabled halfway would stay faded or hidden. When it is already whole,
// Apply returns at once.
void PickupFade::OnDisable() { Apply(1.0f); }

void PickupFade::Deserialize(const nlohmann::json& d) {
  fadeLength = std::max(0.01f, engine::json::Float(d, "fadeLength", fadeLength));
  nearHide = std::max(0.0f, engine::json::Float(d, "nearHide", nearHide));
  passLength = std::max(0.0f, engine::json::Float(d, "passLength", passLength));
}

}  // namespace Quellar
