/*
 * Works out which renderers each camera sees, tells VisibilityReceiver components when that
 * changes, and holds the process-wide description of the graphics device. Render runs Cull, which
 * fills m_Views, compares each result with the renderer's m_Visible flag and calls the hooks only
 * after the whole pass. Candidates picks the renderers to test and, in listeners-only mode, caches
 * that list. m_Views holds raw pointers, so OnObjectDestroyed and Forget have to take out whatever
 * is destroyed between passes.
 */
#include "engine/render/culling_system.h"

#include "engine/core/game_object.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image_effect.h"
#include "engine/render/render_registry.h"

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
// Looks for a driver name anywhere in the device name, case-sensitively: "llvmpipe (256 bits)"
// matches, the default "Null" does not.
bool GraphicsDevice::IsSoftwareRenderer() {
  const std::string& n = Device().name;
  for (const char* software : {"llvmpipe", "softpipe", "swrast"})
    if (n.find(software) != std::string::npos) return true;
  return false;
}
void GraphicsDevice::Set(bool isNull, bool supportsImageEffects, std::string name) {
  Device() = {isNull, supportsImageEffects, std::move(name)};
}

CullingSystem* CullingSystem::Install(World& world) {
  if (auto* s = world.GetSystem<CullingSystem>()) return s;
  return world.AddSystem(std::make_unique<CullingSystem>());
}

void CullingSystem::SetListenersOnly(bool v) {
  if (m_ListenersOnly == v) return;
  m_ListenersOnly = v;
  // Voids both cache keys, so the next listeners-only pass rebuilds the list and also clears
  // m_Visible flags left over from full passes.
  m_ListenedRenderers = m_ListenedEpoch = ~0ull;
}

namespace {
bool Listened(Renderer* r) {
  for (auto& c : r->GetGameObject()->Components())
    if (!c->IsDestroyed() && CachedCast<VisibilityReceiver>(c.get())) return true;
  return false;
}
}  // namespace

const std::vector<Renderer*>& CullingSystem::Candidates(World& world, RenderRegistry& registry) {
  if (!m_ListenersOnly) return registry.Renderers();
  // Two levels of cache: the whole list stands while both versions match; otherwise it is rebuilt,
  // but a renderer's components are scanned again only if its own object's version moved.
  if (m_ListenedRenderers == registry.RenderersVersion() && m_ListenedEpoch == world.ComponentsEpoch())
    return m_Listened;
  m_ListenedRenderers = registry.RenderersVersion();
  m_ListenedEpoch = world.ComponentsEpoch();
  m_Listened.clear();
  for (Renderer* r : registry.Renderers()) {
    if (!r) continue;
    uint32_t version = r->GetGameObject()->ComponentsVersion();
    if (r->m_ListenedVersion != version) {
      r->m_ListenedVersion = version;
      r->m_Listened = Listened(r);
    }
    if (r->m_Listened) m_Listened.push_back(r);
    else r->m_Visible = false;  // nobody to tell
  }
  return m_Listened;
}

void CullingSystem::Cull(World& world) {
  m_Views.clear();
  for (Camera* c : Camera::AllCameras(world)) m_Views.push_back({c, {}, c->ComputeFrustum()});
  RenderRegistry* registry = RenderRegistry::Find(world);
  if (!registry) return;
  registry->Compact();

  std::vector<Renderer*> became, left;
  // Switched off (or on an object switched off) since the last pass while something saw them.
  for (Renderer* r : registry->TakeLeftWhileVisible()) {
    // One that is active again is left to the normal test below. Clearing m_Visible here also
    // keeps a renderer that is still registered from entering `left` twice.
    if (r->IsDestroyed() || !r->m_Visible || r->IsActiveAndEnabled()) continue;
    r->m_Visible = false;
    left.push_back(r);
  }
  // With `collect` false, cameras that the hooks switched off are skipped.
  auto test = [&](Renderer* r, bool collect) {
    bool seen = false;
    // Registered means enabled on an active object, unless the object was switched off while
    // activation was held.
    if (!r->GetGameObject()->ActiveInHierarchy()) return false;
    Bounds b = r->WorldBounds();
    int layer = r->GetGameObject()->Layer();
    // No early exit: every view needs its own complete list.
    for (auto& v : m_Views) {
      if (!collect && !v.camera->IsActiveAndEnabled()) continue;
      if (v.camera->IsVisible(b, layer, v.frustum)) {
        v.visible.push_back(r);
        seen = true;
      }
    }
    return seen;
  };
  const std::vector<Renderer*>& candidates = Candidates(world, *registry);
  for (Renderer* r : candidates) {
    if (!r) continue;
    bool seen = test(r, true);
    // The flag covers all cameras together, so passing from one camera's view into another's
    // raises no hook.
    if (seen != r->m_Visible) {
      r->m_Visible = seen;
      (seen ? became : left).push_back(r);
    }
  }
  // Hooks run after the pass: they may switch objects on and off.
  auto deliver = [&](Renderer* r, bool visible) {
    // A hook that ran earlier in this pass may have destroyed it.
    if (r->IsDestroyed()) return;
    for (auto& c : r->GetGameObject()->Components()) {
      if (c->IsDestroyed()) continue;
      if (auto* v = CachedCast<VisibilityReceiver>(c.get()))
        World::Guard(visible ? "OnBecameVisible" : "OnBecameInvisible",
                     [&] { visible ? v->OnBecameVisible() : v->OnBecameInvisible(); });
    }
  };
  for (Renderer* r : left) deliver(r, false);
  for (Renderer* r : became) deliver(r, true);
  if (!became.empty() || !left.empty()) {
    // Hooks may have destroyed or moved things: drop the lists rather than keep stale pointers.
    for (auto& v : m_Views) v.visible.clear();
    // Asks for the candidates again, since hooks may have changed them. m_Visible stays untouched
    // here, so a change the hooks caused is reported by the next pass.
    for (Renderer* r : Candidates(world, *registry))
      if (r) test(r, false);
  }
}

void CullingSystem::OnObjectDestroyed(World&, GameObject& object) {
  // Called for each object of a destroyed subtree in turn.
  std::erase_if(m_Views, [&](const View& v) { return v.camera->GetGameObject() == &object; });
  // Reads each renderer's object, so the renderers must still exist at this point; Forget compares
  // pointers only.
  for (auto& v : m_Views) std::erase_if(v.visible, [&](const Renderer* r) { return r->GetGameObject() == &object; });
}

void CullingSystem::Forget(const Renderer* renderer) {
  for (auto& v : m_Views) std::erase(v.visible, renderer);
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
