/*
 * Plays the scene's wall effect once per hit, using one flag that is set on the first contact and
 * cleared when a contact ends or the component starts.
 */
#include "game/run/air_wall_helper.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component_registry.h"

namespace Quellar {

void AirWallHelper::Start() { collided = false; }

void AirWallHelper::OnCollisionEnter(const engine::Collision& collision) {
  if (collided) return;
  engine::GameObject* g = GetWorld()->Find("AirWallParticleSystem");
  auto* ps = g ? g->GetComponent<engine::ParticleSystem>() : nullptr;
  if (ps) {
    if (collision.ContactCount() > 0) g->GetTransform().SetPosition(collision.GetContact(0).point);
    ps->Play();
  } else {
    engine::Log::Warning("The scene has no particle system 'AirWallParticleSystem'.");
  }
  // Set even when the effect is missing, so the warning comes once per hit and not for each
  // contact.
  collided = true;
}

void AirWallHelper::OnCollisionExit(const engine::Collision& /*collision*/) { collided = false; }

}  // namespace Quellar
