/*
 * Turns a data object into a shown entity and finds a shown entity's game logic again. The typed
 * show functions only choose a logic name and a group; ShowEntity then reads the asset from the
 * DREntity row and sends the data along as std::any for the logic's OnShow to unpack. AsCar and
 * GetGameEntity go the other way, from the framework's entity to the game's logic.
 */
#include "game/run/entity_extension.h"

#include "engine/core/log.h"
#include "framework/entity/entity.h"
#include "framework/entity/entity_component.h"
#include "game/data/asset_utility.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/run/entity.h"
#include "game/shell/game_entry.h"

namespace Quellar {

int EntityExtension::GenerateSerialId(framework::EntityComponent*) { return --s_SerialId; }

void EntityExtension::ShowCar(framework::EntityComponent* e, std::shared_ptr<CarData> data) {
  ShowEntity(e, CarLogicName, "Ball", std::move(data));
}

void EntityExtension::ShowGround(framework::EntityComponent* e, std::shared_ptr<GroundData> data) {
  ShowEntity(e, "Quellar.Ground", "Ground", std::move(data));
}

void EntityExtension::ShowProp(framework::EntityComponent* e, std::shared_ptr<PropData> data) {
  ShowEntity(e, "Quellar.Prop", "Prop", std::move(data));
}

void EntityExtension::ShowEntity(framework::EntityComponent* entityComponent, const std::string& logicTypeName,
                                 const std::string& entityGroup, std::shared_ptr<EntityData> data) {
  if (!data) {
    engine::Log::Warning("Data is invalid.");
    return;
  }
  const DREntity* row = DataTableExtension::FindRow<DREntity>(data->TypeId());
  if (!row) {
    engine::Log::Warning("Can not load entity id '{0}' from data table.", std::to_string(data->TypeId()));
    return;
  }
  // Read before data is moved from: the order in which call arguments are evaluated is not fixed,
  // so data->Id() inside the call could meet an emptied pointer.
  int id = data->Id();
  // The std::any holds a shared_ptr<EntityData> even for a car, so Car::OnShow has to cast down to
  // its CarData.
  entityComponent->ShowEntity(id, logicTypeName, AssetUtility::GetEntityAsset(row->AssetName()), entityGroup, 0,
                              std::any(std::move(data)));
}

void EntityExtension::HideEntity(framework::EntityComponent* entityComponent, Entity* entity) {
  if (entity && entity->GetEntity()) entityComponent->HideEntity(entity->GetEntity());
}

void EntityExtension::AttachEntity(framework::EntityComponent* entityComponent, Entity* entity, int ownerId,
                                   const std::string& parentTransformPath, std::any userData) {
  if (entity) entityComponent->AttachEntity(entity, ownerId, parentTransformPath, std::move(userData));
}

Entity* EntityExtension::GetGameEntity(framework::EntityComponent* entityComponent, int entityId) {
  framework::Entity* e = entityComponent->GetEntity(entityId);
  // Null as well when the logic does not derive from the game's Entity.
  return e ? dynamic_cast<Entity*>(e->Logic()) : nullptr;
}

Entity* AsCar(const framework::ShowEntitySuccessEventArgs& e) {
  if (e.EntityLogicTypeName() != EntityExtension::CarLogicName || !e.GetEntity()) return nullptr;
  // The news is queued: a car hidden again in the meantime (a second choice) is gone.
  auto* entities = GameEntry::Entity();
  // The id is looked up before Logic() is called through the pointer the queued event still
  // carries.
  if (!entities || !entities->HasEntity(e.EntityId())) return nullptr;
  return dynamic_cast<Entity*>(e.GetEntity()->Logic());
}

}  // namespace Quellar
