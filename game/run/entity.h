#pragma once
// The game's entity logic base: applies the data an entity was shown with.
#include <memory>

#include "framework/entity/entity_logic.h"
#include "game/run/entity_data.h"

namespace engine {
class Animation;
}

namespace Quellar {

class Entity : public framework::EntityLogic {
 public:
  /// The id of the framework entity this logic belongs to.
  int Id() const { return framework::EntityLogic::Id(); }
  const std::shared_ptr<EntityData>& GetEntityData() const { return m_EntityData; }
  engine::Animation* CachedAnimation() const { return m_CachedAnimation; }

  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;

 protected:
  std::shared_ptr<EntityData> m_EntityData;
  engine::Animation* m_CachedAnimation = nullptr;
};

/// Reads an EntityData of any derived class out of show user data (a shared_ptr to it); null otherwise.
std::shared_ptr<EntityData> EntityDataFrom(const std::any& userData);

}  // namespace Quellar
