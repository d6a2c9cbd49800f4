/*
 * Reports the car touching a prop as a PropEventArgs event and keeps the prop inert while it is
 * out of view. Start looks up the parts, records the local pose and puts the prop to sleep; the
 * visibility callbacks then wake it and send it back to sleep. Trigger and collision entries both
 * go through Touch, where collided blocks repeats until an exit or Reset clears it. Reset restores
 * the pose that Start recorded.
 */
#include "game/run/prop.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component_registry.h"
#include "framework/entity/entity_logic_registry.h"
#include "framework/event/event_component.h"
#include "game/run/game_events.h"
#include "game/shell/game_entry.h"

namespace Quellar {

void Prop::Deserialize(const nlohmann::json& data) {
  // Content without the key leaves propData as it was, while a missing id or typeId becomes 0.
  if (!data.contains("propData")) return;
  const nlohmann::json& d = data["propData"];
  if (!d.is_object()) {
    engine::Log::Error("Prop '{0}': propData is not an object.", GetGameObject() ? GetGameObject()->Name() : "");
    return;
  }
  propData = std::make_shared<PropData>(d.value("id", 0), d.value("typeId", 0));
}

// A part on the prop's own object is preferred to one on a child. Only Start calls this, so
// m_PartsFound also tells OnBecameVisible and Reset that the pose has been recorded.
void Prop::FindParts() {
  engine::GameObject* g = GetGameObject();
  tempRigidbody = g->GetComponent<engine::Rigidbody>();
  tempRenderer = g->GetComponent<engine::Renderer>();
  if (!tempRenderer) tempRenderer = g->GetComponentInChildren<engine::Renderer>(true);
  tempAnimator = g->GetComponent<engine::Animator>();
  if (!tempAnimator) tempAnimator = g->GetComponentInChildren<engine::Animator>(true);
  tempParticleSystem = g->GetComponentInChildren<engine::ParticleSystem>(true);
  tempColliders = g->GetComponentsInChildren<engine::Collider>(true);
  m_PartsFound = true;
}

void Prop::Start() {
  collided = false;
  FindParts();
  defPosition = GetTransform().LocalPosition();
  defEulerAngles = GetTransform().LocalEulerAngles();
  nowVisible = false;
  Sleep();
}

void Prop::OnBecameVisible() {
  if (!m_PartsFound) return;  // not started yet: it starts asleep and the next pass wakes it
  if (tempAnimator) tempAnimator->SetEnabled(true);
  if (tempParticleSystem) tempParticleSystem->Play();
  if (tempRigidbody) tempRigidbody->SetIsKinematic(false);
  for (engine::Collider* c : tempColliders) c->SetEnabled(true);
  nowVisible = true;
}

void Prop::OnBecameInvisible() { Sleep(); }

void Prop::Sleep() {
  if (tempAnimator) tempAnimator->SetEnabled(false);
  if (tempParticleSystem) tempParticleSystem->Stop();
  if (tempRigidbody) tempRigidbody->SetIsKinematic(true);
  // With these off, the car's contacts are not reported until OnBecameVisible turns them on again.
  for (engine::Collider* c : tempColliders) c->SetEnabled(false);
  nowVisible = false;
}

void Prop::Reset() {
  // Cleared before the early return, so that a prop that never started is also ready to report.
  collided = false;
  if (!m_PartsFound) return;  // never started: still where the scene put it
  GetTransform().SetLocalPosition(defPosition);
  GetTransform().SetLocalEulerAngles(defEulerAngles);
  Sleep();
}

void Prop::Touch(engine::GameObject* other) {
  if (collided || !other) return;
  if (other->Layer() != CarLayer && other->Layer() != CarBodyLayer) return;
  // propData can be null here, so handlers of the event have to check it.
  if (auto* events = GameEntry::Event()) events->Fire(this, std::make_shared<PropEventArgs>(propData));
  collided = true;
}

void Prop::OnTriggerEnter(engine::Collider& other) { Touch(other.GetGameObject()); }

void Prop::OnTriggerExit(engine::Collider&) { collided = false; }

void Prop::OnCollisionEnter(const engine::Collision& collision) { Touch(collision.gameObject); }

void Prop::OnCollisionExit(const engine::Collision&) { collided = false; }

void Prop::OnInit(const std::any& userData) { Entity::OnInit(userData); }

void Prop::OnShow(const std::any& userData) {
  Entity::OnShow(userData);
  // Replaces any data read from the content; user data of another type leaves null.
  propData = std::dynamic_pointer_cast<PropData>(EntityDataFrom(userData));
  if (!propData) engine::Log::Error("PropData data is invalid.");
}

}  // namespace Quellar
