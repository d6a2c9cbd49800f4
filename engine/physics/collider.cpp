/*
 * Holds the settings shared by collider shapes and keeps the physics system informed of them.
 * Enabling registers the collider and disabling unregisters it; in between, setters and
 * Deserialize mark it dirty through ShapeChanged, which does nothing while m_System is null.
 */
#include "engine/physics/collider.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/object_loader.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_NextColliderSerial{1};
}

// The atomic counter gives each collider its own number, rising in order of construction.
Collider::Collider() : m_SerialId(g_NextColliderSerial++) {}
Collider::~Collider() = default;

void Collider::SetIsTrigger(bool trigger) {
  if (m_IsTrigger == trigger) return;
  m_IsTrigger = trigger;
  ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  m_Material = material;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
  if (m_Center == center) return;
  m_Center = center;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  // With a system, the stored body is used; otherwise the parents are searched on each call.
  if (m_System) return m_Attached;
  return GetGameObject() ? GetGameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

// Missing keys keep their current values. A material given as a string changes only the name, not
// friction or bounciness.
void Collider::Deserialize(const nlohmann::json& data) {
  m_IsTrigger = json::Bool(data, "isTrigger", m_IsTrigger);
  m_Center = json::Vec3(data, "center", m_Center);
  if (data.contains("material")) {
    const auto& m = data["material"];
    if (m.is_string()) {
      m_Material.name = m.get<std::string>();
    } else if (m.is_object()) {
      m_Material.name = json::String(m, "name", m_Material.name);
      m_Material.friction = json::Float(m, "friction", m_Material.friction);
      m_Material.bounciness = json::Float(m, "bounciness", m_Material.bounciness);
    }
  }
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (m_System) m_System->MarkDirty(this);
}

void Collider::OnEnable() {
  if (PhysicsSystem* system = PhysicsSystem::Of(GetWorld())) system->Register(this);
}

void Collider::OnDisable() {
  if (m_System) m_System->Unregister(this);
}

void Collider::OnDestroy() {
  if (m_System) m_System->Unregister(this);
  // Looks the system up through the world, so Forget also reaches it when m_System is null.
  if (PhysicsSystem* system = PhysicsSystem::Of(GetWorld())) system->Forget(this);
}

}  // namespace engine
