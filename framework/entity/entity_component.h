#pragma once
// The entity manager. ShowEntity loads the entity's object template through the resource component
// (each template file is read once and kept), instantiates it under its group on a later frame, adds
// the named logic and runs OnInit (first time) and OnShow, then raises ShowEntitySuccessEventArgs, or
// ShowEntityFailureEventArgs when anything is wrong. HideEntity runs OnHide, hides the entity's
// attached children first, deactivates the object and keeps it in its group's pool: the next show of
// the same asset in that group reuses it (OnShow again, no OnInit, unless the logic type changes).
//
//   entity->AddEntityGroup("Ball");
//   entity->ShowEntity(-1, "Quellar.Car", "Assets/GameMain/Entities/Car10001.object", "Ball", 0, data);
#include <any>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object_loader.h"
#include "framework/base/service_registry.h"
#include "framework/entity/entity.h"
#include "framework/entity/entity_group.h"
#include "framework/entity/entity_logic.h"
#include "framework/entity/entity_logic_registry.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/asset_cache.h"

namespace framework {

class ShowEntitySuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<ShowEntitySuccessEventArgs>();
  int Id() const override { return EventId; }
  ShowEntitySuccessEventArgs(framework::Entity* entity, std::type_index logicType, std::string logicTypeName,
                             float duration, std::any userData)
      : m_Entity(entity),
        m_EntityId(entity ? entity->Id() : 0),
        m_LogicType(logicType),
        m_LogicTypeName(std::move(logicTypeName)),
        m_Duration(duration),
        m_UserData(std::move(userData)) {}
  /// The shown entity. The event is queued: check HasEntity before use if it may have been hidden since.
  framework::Entity* GetEntity() const { return m_Entity; }
  int EntityId() const { return m_EntityId; }
  /// Class of the logic (compare with typeid(Car)).
  std::type_index EntityLogicType() const { return m_LogicType; }
  const std::string& EntityLogicTypeName() const { return m_LogicTypeName; }
  float Duration() const { return m_Duration; }
  const std::any& UserData() const { return m_UserData; }

 private:
  framework::Entity* m_Entity;
  int m_EntityId;
  std::type_index m_LogicType;
  std::string m_LogicTypeName;
  float m_Duration;
  std::any m_UserData;
};

class ShowEntityFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<ShowEntityFailureEventArgs>();
  int Id() const override { return EventId; }
  ShowEntityFailureEventArgs(int entityId, std::string logicTypeName, std::string assetName, std::string groupName,
                             std::string error, std::any userData)
      : m_EntityId(entityId),
        m_LogicTypeName(std::move(logicTypeName)),
        m_EntityAssetName(std::move(assetName)),
        m_EntityGroupName(std::move(groupName)),
        m_ErrorMessage(std::move(error)),
        m_UserData(std::move(userData)) {}
  int EntityId() const { return m_EntityId; }
  const std::string& EntityLogicTypeName() const { return m_LogicTypeName; }
  const std::string& EntityAssetName() const { return m_EntityAssetName; }
  const std::string& EntityGroupName() const { return m_EntityGroupName; }
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  int m_EntityId;
  std::string m_LogicTypeName;
  std::string m_EntityAssetName;
  std::string m_EntityGroupName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

class HideEntityCompleteEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<HideEntityCompleteEventArgs>();
  int Id() const override { return EventId; }
  HideEntityCompleteEventArgs(int entityId, std::string assetName, EntityGroup* group, std::any userData)
      : m_EntityId(entityId), m_EntityAssetName(std::move(assetName)), m_Group(group), m_UserData(std::move(userData)) {}
  int EntityId() const { return m_EntityId; }
  const std::string& EntityAssetName() const { return m_EntityAssetName; }
  EntityGroup* GetEntityGroup() const { return m_Group; }
  const std::any& UserData() const { return m_UserData; }

 private:
  int m_EntityId;
  std::string m_EntityAssetName;
  EntityGroup* m_Group;
  std::any m_UserData;
};

class EntityComponent : public ServiceComponent {
 public:
  EntityComponent();
  ~EntityComponent() override;

  // Groups.
  /// False (logged) when the name is empty or taken.
  bool AddEntityGroup(const std::string& entityGroupName, float instanceAutoReleaseInterval = 60.0f,
                      int instanceCapacity = 16, float instanceExpireTime = 60.0f, int priority = 0);
  bool HasEntityGroup(const std::string& entityGroupName) const { return GetEntityGroup(entityGroupName) != nullptr; }
  EntityGroup* GetEntityGroup(const std::string& entityGroupName) const;
  std::vector<EntityGroup*> GetAllEntityGroups() const;
  int EntityGroupCount() const { return static_cast<int>(m_Groups.size()); }

  // Showing and hiding.
  void ShowEntity(int entityId, const std::string& entityLogicTypeName, const std::string& entityAssetName,
                  const std::string& entityGroupName, int priority = 0, std::any userData = {});
  void ShowEntity(int entityId, EntityLogicFactory factory, const std::string& entityAssetName,
                  const std::string& entityGroupName, int priority = 0, std::any userData = {});
  template <typename T>
  void ShowEntity(int entityId, const std::string& entityAssetName, const std::string& entityGroupName,
                  int priority = 0, std::any userData = {}) {
    std::string name = EntityLogicRegistry::Instance().NameOf(std::type_index(typeid(T)));
    Request(entityId, name, [] { return std::unique_ptr<EntityLogic>(std::make_unique<T>()); }, entityAssetName,
            entityGroupName, priority, std::move(userData));
  }
  /// Hides a shown entity, or cancels one still loading. False (warning) when there is no such entity.
  bool HideEntity(int entityId, std::any userData = {});
  bool HideEntity(Entity* entity, std::any userData = {});
  bool HideEntity(EntityLogic* logic, std::any userData = {});
  void HideAllLoadedEntities(std::any userData = {});
  void HideAllLoadingEntities();

  // Queries.
  bool HasEntity(int entityId) const { return m_Entities.count(entityId) > 0; }
  bool HasEntity(const std::string& entityAssetName) const { return GetEntity(entityAssetName) != nullptr; }
  /// The shown entity with this id, or null.
  Entity* GetEntity(int entityId) const;
  Entity* GetEntity(const std::string& entityAssetName) const;
  std::vector<Entity*> GetEntities(const std::string& entityAssetName) const;
  std::vector<Entity*> GetAllLoadedEntities() const;
  std::vector<int> GetAllLoadingEntityIds() const;
  bool IsLoadingEntity(int entityId) const { return m_Loading.count(entityId) > 0; }
  bool IsValidEntity(const Entity* entity) const;
  int EntityCount() const { return static_cast<int>(m_Entities.size()); }

  // Attachment.
  /// Parents the child entity's object under the parent entity (at parentTransformPath below its root
  /// when given: "Body/Roof" or a descendant's name), keeping its world placement.
  bool AttachEntity(int childEntityId, int parentEntityId, const std::string& parentTransformPath = {},
                    std::any userData = {});
  bool AttachEntity(EntityLogic* child, int parentEntityId, const std::string& parentTransformPath = {},
                    std::any userData = {});
  bool DetachEntity(int childEntityId, std::any userData = {});
  void DetachChildEntities(int parentEntityId, std::any userData = {});
  Entity* GetParentEntity(int childEntityId) const;
  std::vector<Entity*> GetChildEntities(int parentEntityId) const;

  /// Object templates read so far (each once).
  int CachedTemplateCount() const { return m_Templates.Count(); }

  void Deserialize(const nlohmann::json& data) override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend class Entity;
  struct Pending {
    int id = 0;
    std::string logicTypeName;
    EntityLogicFactory factory;
    std::string assetName;
    std::string groupName;
    int priority = 0;
    std::any userData;
    int64_t frame = 0;
    uint64_t order = 0;
    double startTime = 0.0;
    bool templateReady = false;
  };
  void Request(int entityId, const std::string& logicTypeName, EntityLogicFactory factory,
               const std::string& entityAssetName, const std::string& entityGroupName, int priority,
               std::any userData);
  using TemplatePtr = std::shared_ptr<engine::ObjectTemplate>;
  void RequestTemplate(int entityId, uint64_t order, const std::string& assetName, int priority);
  static std::optional<TemplatePtr> DecodeTemplate(const Asset& asset, std::string& error);
  void Show(Pending& p);
  engine::GameObject* TakeInstance(Pending& p, EntityGroup* group, const TemplatePtr& tmpl, bool& newInstance);
  EntityLogic* ResolveLogic(Pending& p, EntityGroup* group, engine::GameObject* object, Entity* entity,
                            bool newInstance, bool& initLogic);
  void Fail(const Pending& p, const std::string& error);
  void InternalHide(Entity* entity, bool isShutdown, const std::any& userData);
  void InternalDetach(Entity* child, const std::any& userData);
  void OnEntityDestroyed(Entity* entity);
  void ReleaseExpired(EntityGroup& group, double now);
  engine::GameObject* InstanceRoot();
  double ClockNow() const;
  int64_t FrameNow() const;

  std::vector<std::unique_ptr<EntityGroup>> m_Groups;
  std::unordered_map<int, Entity*> m_Entities;
  std::vector<Entity*> m_ShowOrder;  // shown entities, in show order (update order)
  std::unordered_map<int, Pending> m_Loading;
  AssetCache<TemplatePtr> m_Templates{&EntityComponent::DecodeTemplate};
  engine::GameObject* m_InstanceRoot = nullptr;
  uint64_t m_NextOrder = 1;
  bool m_ShuttingDown = false;
};

}  // namespace framework
