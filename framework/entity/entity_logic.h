#pragma once
// Base of every entity's behaviour. The entity component adds one to the root object of each shown
// entity and drives it through these hooks; derived classes call the base hook first.
//
//   OnInit      once per logic instance, before its first OnShow
//   OnShow      every time the entity is shown (a pooled instance is shown again without OnInit)
//   OnHide      when hidden; isShutdown is true when the entity component itself goes away
//   OnAttached / OnDetached       on the parent, when a child entity is attached or detached
//   OnAttachTo / OnDetachFrom     on the child
//   OnUpdate    every frame while shown
//
// userData is what the caller passed to ShowEntity/HideEntity/AttachEntity. Polymorphic data travels
// as std::shared_ptr<Base> so that any_cast to that exact type works.
#include <any>
#include <string>

#include "engine/core/component.h"

namespace framework {

class Entity;
class EntityGroup;

class EntityLogic : public engine::Component {
 public:
  /// The framework entity this logic belongs to (id, asset, group); null before the first show.
  Entity* GetEntity() const { return m_Entity; }
  /// Id of the entity (0 before the first show).
  int Id() const;
  const std::string& EntityAssetName() const;
  EntityGroup* GetEntityGroup() const;
  /// True between OnShow and OnHide.
  bool Available() const { return m_Available; }
  /// Shows or hides the root object without hiding the entity.
  bool Visible() const { return m_Available && m_Visible; }
  void SetVisible(bool visible);
  engine::Transform& CachedTransform() const { return GetTransform(); }

  virtual void OnInit(const std::any& userData);
  virtual void OnRecycle() {}
  virtual void OnShow(const std::any& userData);
  virtual void OnHide(bool isShutdown, const std::any& userData);
  virtual void OnAttached(EntityLogic* childEntity, engine::Transform* parentTransform, const std::any& userData);
  virtual void OnDetached(EntityLogic* childEntity, const std::any& userData);
  virtual void OnAttachTo(EntityLogic* parentEntity, engine::Transform* parentTransform, const std::any& userData);
  virtual void OnDetachFrom(EntityLogic* parentEntity, const std::any& userData);
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds);

 private:
  friend class EntityComponent;
  Entity* m_Entity = nullptr;
  int m_OriginalLayer = 0;
  bool m_Available = false;
  bool m_Visible = false;
};

}  // namespace framework
