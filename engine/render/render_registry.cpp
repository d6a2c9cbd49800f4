/*
 * Keeps per-world lists of renderers, cameras, lights and settings, which components join and
 * leave as they are enabled and disabled. Renderers store their own index, so leaving is a
 * constant-time write of null that moves nobody else; Compact() closes the gaps later. The other
 * lists are searched linearly and erased in place.
 */
#include "engine/render/render_registry.h"

#include <algorithm>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

namespace engine {

RenderRegistry* RenderRegistry::Of(World& world) {
  if (auto* r = world.GetSystem<RenderRegistry>()) return r;
  return world.AddSystem(std::make_unique<RenderRegistry>());
}

RenderRegistry* RenderRegistry::Find(const World& world) { return world.GetSystem<RenderRegistry>(); }

void RenderRegistry::Add(Renderer* r) {
  std::erase(m_LeftWhileVisible, r);  // back before culling noticed it was gone
  if (r->m_RegistrySlot >= 0) return;
  r->m_RegistrySlot = static_cast<int>(m_Renderers.size());
  m_Renderers.push_back(r);
  ++m_RenderersVersion;
}

// Leaving twice is harmless, because slot -1 returns early. A renderer last marked visible is also
// remembered, until it is taken, added again or forgotten.
void RenderRegistry::Remove(Renderer* r) {
  if (r->m_RegistrySlot < 0) return;
  m_Renderers[static_cast<size_t>(r->m_RegistrySlot)] = nullptr;
  r->m_RegistrySlot = -1;
  ++m_Holes;
  ++m_RenderersVersion;
  if (r->m_Visible) m_LeftWhileVisible.push_back(r);
}

void RenderRegistry::Forget(Renderer* r) { std::erase(m_LeftWhileVisible, r); }

void RenderRegistry::Add(Camera* c) {
  if (std::find(m_Cameras.begin(), m_Cameras.end(), c) == m_Cameras.end()) m_Cameras.push_back(c);
}
void RenderRegistry::Remove(Camera* c) { std::erase(m_Cameras, c); }
void RenderRegistry::Add(Light* l) {
  if (std::find(m_Lights.begin(), m_Lights.end(), l) == m_Lights.end()) m_Lights.push_back(l);
}
void RenderRegistry::Remove(Light* l) { std::erase(m_Lights, l); }
void RenderRegistry::Add(RenderSettings* s) {
  if (std::find(m_Settings.begin(), m_Settings.end(), s) == m_Settings.end()) m_Settings.push_back(s);
}
void RenderRegistry::Remove(RenderSettings* s) { std::erase(m_Settings, s); }

// The swap leaves the member empty, so each departure is handed over once.
std::vector<Renderer*> RenderRegistry::TakeLeftWhileVisible() {
  std::vector<Renderer*> out;
  out.swap(m_LeftWhileVisible);
  return out;
}

void RenderRegistry::Compact() {
  if (m_Holes == 0) return;
  std::erase(m_Renderers, nullptr);
  // Erasing shifts later entries, so stored slots must be rewritten: [A, null, C] becomes [A, C]
  // and C's slot goes from 2 to 1. Skipping this would make Remove() null the wrong renderer.
  for (size_t i = 0; i < m_Renderers.size(); ++i) m_Renderers[i]->m_RegistrySlot = static_cast<int>(i);
  m_Holes = 0;
}

}  // namespace engine
