#include "engine/render/contact_shadow.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/culling_system.h"
#include "engine/render/render_registry.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

ContactShadow::ContactShadow() {
  auto m = std::make_shared<Material>("Shadow/Blob");
  m->SetMainTexture(Texture::BuiltIn("blob"));
  m->SetColor(Vector4(0, 0, 0, 1));
  SetSharedMaterial(m);
  SetCastShadows(false);
}

namespace {
bool InSubtree(const GameObject* g, const GameObject* root) {
  for (; g; g = g->Parent())
    if (g == root) return true;
  return false;
}
}  // namespace

GameObject* ContactShadow::Caster() {
  GameObject* self = GetGameObject();
  if (self->ComponentsVersion() != m_OwnVersion) {
    m_OwnVersion = self->ComponentsVersion();
    m_OwnMesh = self->GetComponent<MeshRenderer>() != nullptr;
  }
  return !m_OwnMesh && self->Parent() ? self->Parent() : self;
}

void ContactShadow::Place() {
  // The caster is the object the shadow sits on, or its parent when the shadow is a child of its own.
  GameObject* self = Caster();
  Vector3 p = GetTransform().Position();
  bool found = false;
  float ground = -1e30f;
  const float tolerance = 0.5f;  // wheels sink a little into the road
  auto consider = [&](Renderer* candidate) {
    MeshRenderer* r = candidate->AsMeshRenderer();
    if (!r || !r->Enabled() || !r->GetGameObject()->ActiveInHierarchy()) return;
    GameObject* g = r->GetGameObject();
    if (!(groundLayers & (1u << (g->Layer() & 31))) || InSubtree(g, self)) return;
    Bounds b = r->WorldBounds();
    Vector3 mn = b.Min(), mx = b.Max();
    if (p.x < mn.x || p.x > mx.x || p.z < mn.z || p.z > mx.z) return;
    if (mx.y > p.y + tolerance || mx.y <= ground) return;
    ground = mx.y;
    found = true;
  };
  // A shadow is only seen on ground that is seen: the renderers of the last culling pass are
  // enough (a few hundred, not the whole world). Without culling, every registered renderer.
  if (auto* culling = GetWorld()->GetSystem<CullingSystem>()) {
    for (const auto& view : culling->Views())
      for (Renderer* r : view.visible) consider(r);
  } else if (auto* registry = RenderRegistry::Find(*GetWorld())) {
    for (Renderer* r : registry->Renderers())
      if (r) consider(r);
  }
  if (!found && useFallbackHeight && p.y + tolerance >= fallbackHeight) {
    ground = fallbackHeight;
    found = true;
  }
  m_Placement = Placement();
  if (!found) return;
  float height = std::max(0.0f, p.y - ground);
  float k = fadeHeight > 0 ? math::Clamp01(height / fadeHeight) : 1.0f;
  m_Placement.alpha = opacity * (1.0f - k);
  m_Placement.visible = m_Placement.alpha > 0.003f;
  m_Placement.center = {p.x, ground + 0.02f, p.z};
  m_Placement.yaw = GetTransform().EulerAngles().y;
  m_Placement.size = size * (1.0f + 0.5f * k);
}

Bounds ContactShadow::WorldBounds() const {
  float r = std::max(m_Placement.size.x, m_Placement.size.y);
  return Bounds(m_Placement.center, Vector3(r, 0.1f, r));
}

void ContactShadow::LateUpdate() {
  // Where nothing is drawn the blob has nowhere to show, and the views hold too little to find the ground.
  auto* culling = GetWorld()->GetSystem<CullingSystem>();
  if (culling && culling->ListenersOnly()) {
    m_Placement = Placement();
    return;
  }
  Place();
}

void ContactShadow::Deserialize(const nlohmann::json& d) {
  Renderer::Deserialize(d);
  size = json::Vec2(d, "size", size);
  opacity = json::Float(d, "opacity", opacity);
  fadeHeight = json::Float(d, "fadeHeight", fadeHeight);
  if (d.contains("groundLayers") && d["groundLayers"].is_number_integer())
    groundLayers = static_cast<uint32_t>(d["groundLayers"].get<int64_t>());
  fallbackHeight = json::Float(d, "fallbackHeight", fallbackHeight);
  useFallbackHeight = json::Bool(d, "useFallbackHeight", useFallbackHeight);
}

}  // namespace engine
