#pragma once
// The framework's record of one shown entity, kept on the entity's root object beside its logic.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace framework {

class EntityComponent;
class EntityGroup;
class EntityLogic;

class Entity : public engine::Component {
 public:
  int Id() const { return m_Id; }
  const std::string& EntityAssetName() const { return m_AssetName; }
  EntityGroup* GetEntityGroup() const { return m_Group; }
  EntityLogic* Logic() const { return m_Logic; }
  /// Registered name of the logic type ("Quellar.Car"), or the name the show request gave it.
  const std::string& EntityLogicTypeName() const { return m_LogicTypeName; }
  /// The parent entity while attached, else null.
  Entity* ParentEntity() const { return m_Parent; }

  /// Tells the entity component when the object is destroyed behind its back.
  void OnDestroy() override;

 private:
  friend class EntityComponent;
  int m_Id = 0;
  std::string m_AssetName;
  std::string m_LogicTypeName;
  EntityGroup* m_Group = nullptr;
  EntityLogic* m_Logic = nullptr;
  Entity* m_Parent = nullptr;
  EntityComponent* m_Owner = nullptr;
  engine::WeakHandle<EntityComponent> m_OwnerAlive;
};

}  // namespace framework
