#include "engine/render/culling_system.h"

#include "engine/core/game_object.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image_effect.h"

namespace engine {

namespace {
struct DeviceState {
  bool isNull = true;
  bool imageEffects = true;
  std::string name = "Null";
};
DeviceState& Device() {
  static DeviceState d;
  return d;
}
}  // namespace

bool GraphicsDevice::SupportsImageEffects() { return Device().imageEffects; }
bool GraphicsDevice::IsNull() { return Device().isNull; }
const std::string& GraphicsDevice::Name() { return Device().name; }
void GraphicsDevice::Set(bool isNull, bool supportsImageEffects, std::string name) {
  Device() = {isNull, supportsImageEffects, std::move(name)};
}

CullingSystem* CullingSystem::Install(World& world) {
  if (auto* s = world.GetSystem<CullingSystem>()) return s;
  return world.AddSystem(std::make_unique<CullingSystem>());
}

void CullingSystem::Cull(World& world) {
  m_Views.clear();
  for (Camera* c : Camera::AllCameras(world)) m_Views.push_back({c, {}});

  std::vector<Renderer*> became, left;
  for (Renderer* r : world.FindObjectsOfType<Renderer>(true)) {
    bool seen = false;
    if (r->IsActiveAndEnabled()) {
      Bounds b = r->WorldBounds();
      int layer = r->GetGameObject()->Layer();
      for (auto& v : m_Views)
        if (v.camera->IsVisible(b, layer)) {
          v.visible.push_back(r);
          seen = true;
        }
    }
    if (seen != r->m_Visible) {
      r->m_Visible = seen;
      (seen ? became : left).push_back(r);
    }
  }
  // Hooks run after the pass: they may switch objects on and off.
  auto deliver = [&](Renderer* r, bool visible) {
    if (r->IsDestroyed()) return;
    for (auto& c : r->GetGameObject()->Components()) {
      if (c->IsDestroyed()) continue;
      if (auto* v = dynamic_cast<VisibilityReceiver*>(c.get()))
        World::Guard(visible ? "OnBecameVisible" : "OnBecameInvisible",
                     [&] { visible ? v->OnBecameVisible() : v->OnBecameInvisible(); });
    }
  };
  for (Renderer* r : left) deliver(r, false);
  for (Renderer* r : became) deliver(r, true);
  if (!became.empty() || !left.empty()) {
    // Hooks may have destroyed or moved things: drop the lists rather than keep stale pointers.
    for (auto& v : m_Views) v.visible.clear();
    for (Renderer* r : world.FindObjectsOfType<Renderer>()) {
      if (!r->IsActiveAndEnabled()) continue;
      Bounds b = r->WorldBounds();
      for (auto& v : m_Views)
        if (v.camera->IsActiveAndEnabled() && v.camera->IsVisible(b, r->GetGameObject()->Layer())) v.visible.push_back(r);
    }
  }
}

void CullingSystem::OnObjectDestroyed(World&, GameObject& object) {
  auto inside = [&](const Component* c) {
    for (const GameObject* g = c->GetGameObject(); g; g = g->Parent())
      if (g == &object) return true;
    return false;
  };
  std::erase_if(m_Views, [&](const View& v) { return inside(v.camera); });
  for (auto& v : m_Views) std::erase_if(v.visible, [&](const Renderer* r) { return inside(r); });
}

void CullingSystem::Render(World& world) {
  Cull(world);
  if (!m_RunsImageEffects) return;
  for (auto& v : m_Views) {
    RenderTexture source{0, 0, 0};
    for (ImageEffect* e : v.camera->GetGameObject()->GetComponents<ImageEffect>()) {
      if (!e->IsActiveAndEnabled()) continue;
      RecordingImageEffectContext context;
      World::Guard("OnRenderImage", [&] { e->OnRenderImage(context, &source, &source); });
    }
  }
}

}  // namespace engine
