/*
 * Unpacks the data an entity was shown with and applies it as the object's name, local position
 * and local rotation.
 */
#include "game/run/entity.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace Quellar {

std::shared_ptr<EntityData> EntityDataFrom(const std::any& userData) {
  // std::any_cast matches the exact stored type and knows no inheritance, so a shared_ptr<CarData>
  // misses this first test; a new data class needs its own line here unless it is stored as
  // shared_ptr<EntityData>.
  if (auto* p = std::any_cast<std::shared_ptr<EntityData>>(&userData)) return *p;
  if (auto* p = std::any_cast<std::shared_ptr<CarData>>(&userData)) return *p;
  if (auto* p = std::any_cast<std::shared_ptr<GroundData>>(&userData)) return *p;
  if (auto* p = std::any_cast<std::shared_ptr<PropData>>(&userData)) return *p;
  return nullptr;
}

void Entity::OnInit(const std::any& userData) {
  framework::EntityLogic::OnInit(userData);
  m_CachedAnimation = GetGameObject()->GetComponent<engine::Animation>();
}

void Entity::OnShow(const std::any& userData) {
  framework::EntityLogic::OnShow(userData);
  m_EntityData = EntityDataFrom(userData);
  if (!m_EntityData) {
    engine::Log::Error("Entity data is invalid.");
    return;
  }
  GetGameObject()->SetName(engine::Log::Fmt("[Entity {0}]", Id()));
  GetTransform().SetLocalPosition(m_EntityData->Position());
  GetTransform().SetLocalRotation(m_EntityData->Rotation());
}

}  // namespace Quellar
