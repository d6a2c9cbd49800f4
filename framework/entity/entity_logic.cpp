/*
 * Supplies the default hooks of entity logic and its access to the entity behind it. OnInit
 * records the root object's layer and OnHide puts it back, so OnInit has to run before the first
 * OnHide. OnShow sets the flags and activates the object, and SetVisible works only while
 * m_Available is set.
 */
#include "framework/entity/entity_logic.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "framework/entity/entity.h"

namespace framework {

namespace {
// EntityAssetName returns a reference, so the case without an entity needs a string that outlives
// the call.
const std::string kEmpty;
}

int EntityLogic::Id() const { return m_Entity ? m_Entity->Id() : 0; }
const std::string& EntityLogic::EntityAssetName() const { return m_Entity ? m_Entity->EntityAssetName() : kEmpty; }
EntityGroup* EntityLogic::GetEntityGroup() const { return m_Entity ? m_Entity->GetEntityGroup() : nullptr; }

void EntityLogic::SetVisible(bool visible) {
  if (!m_Available) {
    engine::Log::Warning("Entity '{0}' is not available.", Name());
    return;
  }
  m_Visible = visible;
  GetGameObject()->SetActive(visible);
}

void EntityLogic::OnInit(const std::any&) { m_OriginalLayer = GetGameObject()->Layer(); }

void EntityLogic::OnShow(const std::any&) {
  m_Available = true;
  m_Visible = true;
  GetGameObject()->SetActive(true);
}

void EntityLogic::OnHide(bool, const std::any&) {
  // Only the root: children may sit on their own layers (wheels, triggers) on purpose.
  GetGameObject()->SetLayer(m_OriginalLayer);
  m_Visible = false;
  GetGameObject()->SetActive(false);
}

void EntityLogic::OnAttached(EntityLogic*, engine::Transform*, const std::any&) {}
void EntityLogic::OnDetached(EntityLogic*, const std::any&) {}
void EntityLogic::OnAttachTo(EntityLogic*, engine::Transform*, const std::any&) {}
void EntityLogic::OnDetachFrom(EntityLogic*, const std::any&) {}
void EntityLogic::OnUpdate(float, float) {}

}  // namespace framework
