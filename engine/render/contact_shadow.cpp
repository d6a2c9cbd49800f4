#include "engine/render/contact_shadow.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

QUELLAR_REGISTER_COMPONENT(ContactShadow, "ContactShadow");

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
  GameObject* caster = !m_OwnMesh && self->Parent() ? self->Parent() : self;
  if (caster != m_Caster || caster->ComponentsVersion() != m_CasterVersion) {
    m_Caster = caster;
    m_CasterVersion = caster->ComponentsVersion();
    m_CasterBody = caster->GetComponentInParent<Rigidbody>();  // only compared, never followed
  }
  return caster;
}

void ContactShadow::Place() {
  // The caster is the object the shadow sits on, or its parent when the shadow is a child of its own.
  GameObject* self = Caster();
  Vector3 p = GetTransform().Position();
  bool found = false;
  float ground = -1e30f;
  const float tolerance = 0.5f;  // wheels sink a little into the road
  // The ground is the first collider straight below (the caster's own skipped).
  if (PhysicsSystem* physics = PhysicsSystem::Of(GetWorld())) {
    Vector3 origin = p + Vector3(0, tolerance, 0);
    for (int tries = 0; tries < 4; ++tries) {
      RaycastHit hit;
      if (!physics->Raycast(origin, Vector3(0, -1, 0), kGroundRayLength, &hit, groundLayers & Physics::kDefaultRaycastLayers,
                            QueryTriggerInteraction::Ignore, m_CasterBody))
        break;
      if (!hit.collider || !InSubtree(hit.collider->GetGameObject(), self)) {
        ground = hit.point.y;
        found = true;
        break;
      }
      origin = hit.point - Vector3(0, 0.01f, 0);  // a part of the caster: look on below it
    }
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

void ContactShadow::LateUpdate() { Place(); }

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
