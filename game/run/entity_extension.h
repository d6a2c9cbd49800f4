#pragma once
// Showing, hiding, attaching and finding the game's entities; entity serial ids.
#include <any>
#include <memory>
#include <string>

#include "game/run/entity_data.h"

namespace framework {
class EntityComponent;
class ShowEntitySuccessEventArgs;
}

namespace Quellar {

class Entity;

class EntityExtension {
 public:
  /// -1, -2, -3, ... for the life of the process.
  static int GenerateSerialId(framework::EntityComponent* entityComponent);
  static void ShowCar(framework::EntityComponent* entityComponent, std::shared_ptr<CarData> data);
  static void ShowGround(framework::EntityComponent* entityComponent, std::shared_ptr<GroundData> data);
  static void ShowProp(framework::EntityComponent* entityComponent, std::shared_ptr<PropData> data);
  /// Looks the Entity row of data->TypeId() up and shows its asset with the named logic in the group.
  static void ShowEntity(framework::EntityComponent* entityComponent, const std::string& logicTypeName,
                         const std::string& entityGroup, std::shared_ptr<EntityData> data);
  static void HideEntity(framework::EntityComponent* entityComponent, Entity* entity);
  static void AttachEntity(framework::EntityComponent* entityComponent, Entity* entity, int ownerId,
                           const std::string& parentTransformPath = {}, std::any userData = {});
  /// The entity's logic as the game's Entity; null when no entity has that id.
  static Entity* GetGameEntity(framework::EntityComponent* entityComponent, int entityId);

  static int SerialIdForTests() { return s_SerialId; }
  /// A new world numbers its entities from the start again.
  static void ResetForNewWorld() { s_SerialId = 0; }
  /// The logic class name cars are shown with.
  static constexpr const char* CarLogicName = "Quellar.Car";

 private:
  static inline int s_SerialId = 0;
};

/// The car's logic when the shown entity is a car; null otherwise.
Entity* AsCar(const framework::ShowEntitySuccessEventArgs& e);

}  // namespace Quellar
