/*
 * Looks up a group's entities by walking m_Entities from front to back, with both HasEntity forms
 * resting on GetEntity. The pool is not searched, so hidden instances waiting there are not found.
 */
#include "framework/entity/entity_group.h"

#include "framework/entity/entity.h"

namespace framework {

bool EntityGroup::HasEntity(int entityId) const { return GetEntity(entityId) != nullptr; }
bool EntityGroup::HasEntity(const std::string& entityAssetName) const { return GetEntity(entityAssetName) != nullptr; }

Entity* EntityGroup::GetEntity(int entityId) const {
  for (auto* e : m_Entities)
    if (e->Id() == entityId) return e;
  return nullptr;
}

Entity* EntityGroup::GetEntity(const std::string& entityAssetName) const {
  // Several entities may share one asset; the first in list order wins.
  for (auto* e : m_Entities)
    if (e->EntityAssetName() == entityAssetName) return e;
  return nullptr;
}

std::vector<Entity*> EntityGroup::GetEntities(const std::string& entityAssetName) const {
  std::vector<Entity*> out;
  for (auto* e : m_Entities)
    if (e->EntityAssetName() == entityAssetName) out.push_back(e);
  return out;
}

}  // namespace framework
