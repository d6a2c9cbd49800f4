#include "game/run/hide_by_boundary.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/component_registry.h"
#include "game/run/entity.h"
#include "game/run/entity_extension.h"
#include "game/shell/game_entry.h"

namespace Quellar {

void HideByBoundary::OnTriggerExit(engine::Collider& other) {
  engine::GameObject* g = other.GetGameObject();
  // A collider may sit on a child of the entity (a car's body): the entity is its owner.
  Entity* entity = g->GetComponentInParent<Entity>();
  if (entity) {
    if (!entity->Available()) return;  // already hidden by another of its colliders
    if (!GameEntry::Entity()) {
      engine::Log::Error("No entity component: entity '{0}' left the boundary and stays.", entity->GetGameObject()->Name());
      return;
    }
    EntityExtension::HideEntity(GameEntry::Entity(), entity);
    return;
  }
  engine::Log::Warning("Unknown object '{0}' left the boundary; only entities may be used there. It is destroyed.",
                       g->Name());
  GetWorld()->Destroy(g);
}

}  // namespace Quellar
