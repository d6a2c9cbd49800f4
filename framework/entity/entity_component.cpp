/*
 * Shows, hides, pools and attaches entities. A show request is checked in Request and waits in
 * m_Loading for its template: the template callback shows it when the file had to be read, Update
 * when it was cached. Show then takes a pooled or new instance, settles its logic and runs the
 * hooks. Hiding goes through InternalHide, which returns the instance to its group's pool or
 * destroys it. The id map, the show order and the group's list hold the same shown entities and
 * must change together.
 */
#include "framework/entity/entity_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/base/named_groups.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;

// ---------------------------------------------------------------- registry and entity record

EntityLogicRegistry& EntityLogicRegistry::Instance() {
  // Built on first use, so logic types can be registered during static initialisation, whatever
  // order the source files are initialised in.
  static EntityLogicRegistry registry;
  return registry;
}

// The weak handle gives null once the entity component is gone, so an entity that outlives it does
// not call into a dead object.
void Entity::OnDestroy() {
  if (EntityComponent* owner = m_OwnerAlive.Get()) owner->OnEntityDestroyed(this);
}

// ---------------------------------------------------------------- component

EntityComponent::EntityComponent() = default;
EntityComponent::~EntityComponent() = default;

// Both clocks read 0 while the component has no world.
double EntityComponent::ClockNow() const { return GetWorld() ? GetWorld()->GetClock().Now() : 0.0; }
int64_t EntityComponent::FrameNow() const { return GetWorld() ? GetWorld()->GetTime().frameCount : 0; }

// Missing fields take the defaults below: a group with only a name gets interval 60, capacity 16,
// expire time 60 and priority 0. An entry whose name is already taken is skipped with a warning,
// and the rest are still added.
void EntityComponent::Deserialize(const nlohmann::json& data) {
  if (!data.contains("groups") || !data["groups"].is_array()) return;
  for (const auto& g : data["groups"]) {
    AddEntityGroup(engine::json::String(g, "name"), engine::json::Float(g, "instanceAutoReleaseInterval", 60.0f),
                   engine::json::Int(g, "instanceCapacity", 16), engine::json::Float(g, "instanceExpireTime", 60.0f),
                   engine::json::Int(g, "priority", 0));
  }
}

// Created on first need below this component's own object; the group objects hang under it.
engine::GameObject* EntityComponent::InstanceRoot() {
  if (!m_InstanceRoot) m_InstanceRoot = GetWorld()->CreateObject("Entity Instances", GetGameObject());
  return m_InstanceRoot;
}

bool EntityComponent::AddEntityGroup(const std::string& entityGroupName, float instanceAutoReleaseInterval,
                                     int instanceCapacity, float instanceExpireTime, int priority) {
  if (entityGroupName.empty()) {
    Log::Error("Entity group name is invalid.");
    return false;
  }
  if (HasEntityGroup(entityGroupName)) {
    Log::Warning("Entity group '{0}' already exists.", entityGroupName);
    return false;
  }
  auto group = std::make_unique<EntityGroup>();
  group->m_Name = entityGroupName;
  group->SetInstanceAutoReleaseInterval(instanceAutoReleaseInterval);
  group->SetInstanceCapacity(instanceCapacity);
  group->SetInstanceExpireTime(instanceExpireTime);
  group->m_Priority = priority;
  // Counting starts now, so the first release pass comes a full interval after the group was
  // added.
  group->m_LastRelease = ClockNow();
  group->m_Object = GetWorld()->CreateObject("Entity Group - " + entityGroupName, InstanceRoot());
  m_Groups.push_back(std::move(group));
  return true;
}

EntityGroup* EntityComponent::GetEntityGroup(const std::string& entityGroupName) const {
  return FindNamedGroup(m_Groups, entityGroupName);
}

std::vector<EntityGroup*> EntityComponent::GetAllEntityGroups() const { return AllGroups(m_Groups); }

// Finds shown entities only; an id that is still loading gives null.
Entity* EntityComponent::GetEntity(int entityId) const {
  auto it = m_Entities.find(entityId);
  return it == m_Entities.end() ? nullptr : it->second;
}

// With several entities of the same asset, the one shown earliest is returned.
Entity* EntityComponent::GetEntity(const std::string& entityAssetName) const {
  for (auto* e : m_ShowOrder)
    if (e->EntityAssetName() == entityAssetName) return e;
  return nullptr;
}

std::vector<Entity*> EntityComponent::GetEntities(const std::string& entityAssetName) const {
  std::vector<Entity*> out;
  for (auto* e : m_ShowOrder)
    if (e->EntityAssetName() == entityAssetName) out.push_back(e);
  return out;
}

// Returned by value, so a caller may hide entities while looping over the result.
std::vector<Entity*> EntityComponent::GetAllLoadedEntities() const { return m_ShowOrder; }

std::vector<int> EntityComponent::GetAllLoadingEntityIds() const {
  std::vector<int> out;
  for (auto& [id, p] : m_Loading) out.push_back(id);
  std::sort(out.begin(), out.end());
  return out;
}

// Compares the pointer without reading through it, so a pointer to an entity freed meanwhile can
// be tested. Pooled entities are not valid either, as hiding removes them from the show order.
bool EntityComponent::IsValidEntity(const Entity* entity) const {
  return entity && std::find(m_ShowOrder.begin(), m_ShowOrder.end(), entity) != m_ShowOrder.end();
}

// ---------------------------------------------------------------- show

void EntityComponent::ShowEntity(int entityId, const std::string& entityLogicTypeName,
                                 const std::string& entityAssetName, const std::string& entityGroupName, int priority,
                                 std::any userData) {
  Request(entityId, entityLogicTypeName, nullptr, entityAssetName, entityGroupName, priority, std::move(userData));
}

void EntityComponent::ShowEntity(int entityId, EntityLogicFactory factory, const std::string& entityAssetName,
                                 const std::string& entityGroupName, int priority, std::any userData) {
  Request(entityId, {}, std::move(factory), entityAssetName, entityGroupName, priority, std::move(userData));
}

// Does not touch m_Loading: the request must already be out of it, or never have been in it, when
// this is called.
void EntityComponent::Fail(const Pending& p, const std::string& error) {
  Log::Warning("Show entity '{0}' failure: {1}", p.id, error);
  RaiseEvent(this, std::make_shared<ShowEntityFailureEventArgs>(p.id, p.logicTypeName, p.assetName, p.groupName, error,
                                                                p.userData));
}

void EntityComponent::Request(int entityId, const std::string& logicTypeName, EntityLogicFactory factory,
                              const std::string& entityAssetName, const std::string& entityGroupName, int priority,
                              std::any userData) {
  Pending p;
  p.id = entityId;
  p.logicTypeName = logicTypeName;
  p.factory = std::move(factory);
  p.assetName = entityAssetName;
  p.groupName = entityGroupName;
  p.priority = priority;
  p.userData = std::move(userData);
  p.frame = FrameNow();
  // Tells apart two requests that use the same id at different times; it also breaks ties of
  // priority in Update.
  p.order = m_NextOrder++;
  p.startTime = ClockNow();

  // The first check that fails gives the message. An id must be free among both shown and loading
  // entities. With neither a factory nor a type name the request still passes, because the
  // template may carry its own logic, which is known only in ResolveLogic.
  std::string error;
  if (entityAssetName.empty()) error = "Entity asset name is invalid.";
  else if (!HasEntityGroup(entityGroupName)) error = "Entity group '" + entityGroupName + "' is not exist.";
  else if (HasEntity(entityId)) error = "Entity id '" + std::to_string(entityId) + "' is already exist.";
  else if (IsLoadingEntity(entityId)) error = "Entity '" + std::to_string(entityId) + "' is already being loaded.";
  else if (!p.factory && !logicTypeName.empty() && !EntityLogicRegistry::Instance().Has(logicTypeName))
    error = "Entity logic type '" + logicTypeName + "' is not registered.";
  if (!error.empty()) {
    Fail(p, error);
    return;
  }
  p.templateReady = m_Templates.Contains(entityAssetName);
  // Copied out first, because p is moved from when it enters m_Loading.
  const std::string asset = p.assetName;
  const uint64_t order = p.order;
  const bool ready = p.templateReady;
  // Entered before the template is requested, because the callback looks the request up here. A
  // request with a cached template just stays here until Update picks it up.
  m_Loading.emplace(entityId, std::move(p));
  if (!ready) RequestTemplate(entityId, order, asset, priority);
}

void EntityComponent::RequestTemplate(int entityId, uint64_t order, const std::string& assetName, int priority) {
  m_Templates.Request(assetName, priority, this,
                      [this, entityId, order](const TemplatePtr* tmpl, AssetLoadError, const std::string& error) {
                        auto it = m_Loading.find(entityId);
                        // The id alone is not enough. If entity 7 is requested with order 4,
                        // hidden, and requested again with order 5, the callback for order 4 finds
                        // the entry of order 5 and must leave it alone.
                        if (it == m_Loading.end() || it->second.order != order) return;  // hidden meanwhile
                        Pending p = std::move(it->second);
                        // Erased before Show runs. Otherwise a hook hiding this id would only
                        // cancel the pending entry, and the entity would stay shown.
                        m_Loading.erase(it);
                        if (tmpl) Show(p);
                        else Fail(p, error);
                      });
}

// Turns a read asset into the template that the cache shares between instances. Anything but a
// JSON object is refused, with the reason left in error.
std::optional<EntityComponent::TemplatePtr> EntityComponent::DecodeTemplate(const Asset& asset, std::string& error) {
  if (asset.Type() != AssetType::Json || !asset.Json().is_object()) {
    error = "Entity asset '" + asset.Name() + "' is not an object template.";
    return std::nullopt;
  }
  return std::make_shared<engine::ObjectTemplate>(asset.Json(), asset.FullPath());
}

void EntityComponent::Show(Pending& p) {
  EntityGroup* group = GetEntityGroup(p.groupName);
  const TemplatePtr* tmpl = m_Templates.Find(p.assetName);
  if (!group || !tmpl) {
    Fail(p, "Entity asset '" + p.assetName + "' is not loaded.");
    return;
  }
  bool newInstance = false;
  engine::GameObject* object = TakeInstance(p, group, *tmpl, newInstance);
  // The helper has already raised the failure event, so there is nothing left to report; the same
  // holds for the logic below.
  if (!object) return;

  Entity* entity = object->GetComponent<Entity>();
  if (!entity) entity = object->AddComponent<Entity>();
  entity->m_Owner = this;
  entity->m_OwnerAlive = engine::Weak(this);

  bool initLogic = false;
  // Must run before the fields below are written: it compares the request with the logic and type
  // name that a pooled entity kept from its previous show.
  EntityLogic* logic = ResolveLogic(p, group, object, entity, newInstance, initLogic);
  if (!logic) return;

  entity->m_Id = p.id;
  entity->m_AssetName = p.assetName;
  entity->m_Group = group;
  entity->m_Logic = logic;
  entity->m_Parent = nullptr;
  // typeid on a reference to the object gives its actual class, not EntityLogic, so a logic made
  // by a factory can be looked up by its own type.
  const EntityLogic& logicRef = *logic;
  entity->m_LogicTypeName = !p.logicTypeName.empty()
                                ? p.logicTypeName
                                : EntityLogicRegistry::Instance().NameOf(std::type_index(typeid(logicRef)));
  logic->m_Entity = entity;

  // Recorded in all three places before any hook runs, so OnInit and OnShow can already find the
  // entity by id, hide it or attach it.
  m_Entities[p.id] = entity;
  m_ShowOrder.push_back(entity);
  group->m_Entities.push_back(entity);

  // Runs once for a logic on its instance. A pooled instance that keeps its logic goes straight to
  // OnShow.
  if (initLogic) engine::World::Guard("EntityLogic.OnInit", [&] { logic->OnInit(p.userData); });
  // Active before OnShow, so the hook may start routines on it.
  logic->m_Available = true;
  logic->m_Visible = true;
  object->SetActive(true);
  engine::World::Guard("EntityLogic.OnShow", [&] { logic->OnShow(p.userData); });

  // Measured from the request, so it covers waiting for the template and the OnInit and OnShow
  // hooks as well.
  float duration = static_cast<float>(ClockNow() - p.startTime);
  RaiseEvent(this, std::make_shared<ShowEntitySuccessEventArgs>(entity, std::type_index(typeid(logicRef)),
                                                                entity->m_LogicTypeName, duration, p.userData));
}

// A pooled instance of the same asset, else a new one from the template; nullptr (failed) when
// the template can not be instantiated.
engine::GameObject* EntityComponent::TakeInstance(Pending& p, EntityGroup* group, const TemplatePtr& tmpl,
                                                  bool& newInstance) {
  engine::World& world = *GetWorld();
  engine::GameObject* object = nullptr;
  // Instances are added at the back, so the match that was pooled longest ago is taken. It leaves
  // the pool here, and a later failure has to put it back.
  for (auto it = group->m_Pool.begin(); it != group->m_Pool.end(); ++it) {
    if (it->assetName == p.assetName && it->object && !it->object->IsDestroyed()) {
      object = it->object;
      group->m_Pool.erase(it);
      break;
    }
  }
  newInstance = object == nullptr;
  if (newInstance) {
    // A template that fails to build throws; this turns the exception into a failure event for the
    // one request.
    try {
      object = engine::ObjectLoader::Instantiate(world, *tmpl, group->GroupObject());
    } catch (const std::exception& e) {
      Fail(p, "Can not instantiate entity asset '" + p.assetName + "': " + e.what());
      return nullptr;
    }
  }
  return object;
}

// The logic: reuse the instance's own when the requested type matches, else make a new one.
// nullptr (failed, the instance put back) when there is none.
EntityLogic* EntityComponent::ResolveLogic(Pending& p, EntityGroup* group, engine::GameObject* object, Entity* entity,
                                           bool newInstance, bool& initLogic) {
  engine::World& world = *GetWorld();
  // Set when this instance was shown before, null on a new instance.
  EntityLogic* logic = entity->m_Logic;
  if (!logic) logic = object->GetComponent<EntityLogic>();  // carried by the template itself
  std::unique_ptr<EntityLogic> made;
  if (p.factory) {
    // A factory carries no type name to compare, so it has to run before the class of its result
    // is known.
    made = p.factory();
  } else if (!p.logicTypeName.empty()) {
    // A matching name on a pooled entity saves creating a logic. On a new instance the entity's
    // name is still empty, so one is made even if the template carries that class, and the class
    // check below then decides.
    if (!logic || entity->m_LogicTypeName != p.logicTypeName) made = EntityLogicRegistry::Instance().Create(p.logicTypeName);
  }
  if (made && logic) {
    const EntityLogic& a = *made;
    const EntityLogic& b = *logic;
    if (typeid(a) == typeid(b)) made.reset();  // the instance already has this class: keep it
  }
  if (made) {
    // The entity still points to the old logic until Show stores the new one, so entity->m_Logic
    // must not be used in between.
    if (logic) world.Destroy(logic);
    logic = static_cast<EntityLogic*>(object->AttachComponent(std::move(made)));
    initLogic = true;
  } else if (!logic) {
    // A new instance is of no use without logic and is destroyed. A pooled one goes back, with its
    // expiry time counted afresh from now.
    if (newInstance) world.Destroy(object);
    else group->m_Pool.push_back({p.assetName, object, ClockNow()});
    Fail(p, "Entity asset '" + p.assetName + "' has no entity logic and none was named.");
    return nullptr;
  } else if (!entity->m_Logic) {
    initLogic = true;  // the template's own logic, first show
  }
  return logic;
}

// ---------------------------------------------------------------- hide

bool EntityComponent::HideEntity(int entityId, std::any userData) {
  // Cancelling a pending request runs no hooks and raises no event, and userData is dropped.
  if (auto it = m_Loading.find(entityId); it != m_Loading.end()) {
    // Still loading: it will not be shown. The template, once read, stays cached.
    m_Loading.erase(it);
    return true;
  }
  Entity* entity = GetEntity(entityId);
  if (!entity) {
    Log::Warning("Can not find entity '{0}'.", entityId);
    return false;
  }
  InternalHide(entity, false, userData);
  return true;
}

bool EntityComponent::HideEntity(Entity* entity, std::any userData) {
  if (!IsValidEntity(entity)) {
    Log::Warning("Entity is invalid.");
    return false;
  }
  InternalHide(entity, false, userData);
  return true;
}

bool EntityComponent::HideEntity(EntityLogic* logic, std::any userData) {
  if (!logic || !logic->GetEntity()) {
    Log::Warning("Entity is invalid.");
    return false;
  }
  return HideEntity(logic->GetEntity(), std::move(userData));
}

void EntityComponent::HideAllLoadedEntities(std::any userData) {
  // A copy, because each hide edits m_ShowOrder. The check is needed since hiding a parent hides
  // its children too: with 2 attached to 1, hiding 1 removes both, and 2 is skipped when its turn
  // comes.
  auto all = m_ShowOrder;
  for (auto* e : all)
    if (IsValidEntity(e)) InternalHide(e, false, userData);
}

// Template callbacks that arrive later find no entry and return without doing anything.
void EntityComponent::HideAllLoadingEntities() { m_Loading.clear(); }

// Takes one shown entity down in a fixed order: children, detach, records, OnHide, then
// deactivation, OnRecycle, the event and the pool. At shutdown it stops after OnHide.
void EntityComponent::InternalHide(Entity* entity, bool isShutdown, const std::any& userData) {
  // Children first: they hang in this entity's tree.
  for (auto* child : GetChildEntities(entity->Id()))
    if (IsValidEntity(child)) InternalHide(child, isShutdown, userData);
  if (!IsValidEntity(entity)) return;  // a child's hook hid this one already
  // Detached while still on record, which also moves the object back under its group.
  if (entity->m_Parent) InternalDetach(entity, userData);

  const int id = entity->Id();
  EntityGroup* group = entity->m_Group;
  // Removed from the records before OnHide, so inside the hook the id is already free and a second
  // hide of this entity is refused.
  m_Entities.erase(id);
  m_ShowOrder.erase(std::remove(m_ShowOrder.begin(), m_ShowOrder.end(), entity), m_ShowOrder.end());
  if (group) group->m_Entities.erase(std::remove(group->m_Entities.begin(), group->m_Entities.end(), entity),
                                     group->m_Entities.end());

  EntityLogic* logic = entity->m_Logic;
  engine::GameObject* object = entity->GetGameObject();
  if (logic) {
    engine::World::Guard("EntityLogic.OnHide", [&] { logic->OnHide(isShutdown, userData); });
    logic->m_Available = false;
    logic->m_Visible = false;
  }
  // At shutdown nothing will be reused, so the instance is neither recycled nor pooled, and no
  // completion event is raised.
  if (isShutdown) return;
  object->SetActive(false);
  if (logic) engine::World::Guard("EntityLogic.OnRecycle", [&] { logic->OnRecycle(); });

  RaiseEvent(this, std::make_shared<HideEntityCompleteEventArgs>(id, entity->m_AssetName, group, userData));
  // Strictly greater leaves room for one more: with capacity 16, the instance is kept while 15 are
  // pooled and destroyed when 16 are. Capacity 0 pools nothing.
  if (group && group->InstanceCapacity() > group->PooledInstanceCount()) {
    if (object->Parent() != group->GroupObject()) object->SetParent(group->GroupObject(), false);
    group->m_Pool.push_back({entity->m_AssetName, object, ClockNow()});
  } else {
    entity->m_Owner = nullptr;
    GetWorld()->Destroy(object);  // outside a frame this frees the entity at once: nothing may follow
  }
}

void EntityComponent::OnEntityDestroyed(Entity* entity) {
  // The service is dropping everything itself by then, so its records need no repair.
  if (m_ShuttingDown) return;
  if (IsValidEntity(entity)) {
    // Destroyed by someone else while shown: forget it (its object is gone, no hooks).
    for (auto* child : GetChildEntities(entity->Id())) child->m_Parent = nullptr;
    m_Entities.erase(entity->Id());
    m_ShowOrder.erase(std::remove(m_ShowOrder.begin(), m_ShowOrder.end(), entity), m_ShowOrder.end());
    if (auto* g = entity->m_Group)
      g->m_Entities.erase(std::remove(g->m_Entities.begin(), g->m_Entities.end(), entity), g->m_Entities.end());
    Log::Warning("Entity '{0}' was destroyed while shown.", entity->Id());
  }
  // Done for entities that are not shown as well: a pooled instance can be destroyed from outside,
  // and its entry would leave TakeInstance with a dangling pointer.
  engine::GameObject* object = entity->GetGameObject();
  for (auto& g : m_Groups)
    g->m_Pool.erase(std::remove_if(g->m_Pool.begin(), g->m_Pool.end(),
                                   [&](const EntityGroup::Pooled& pooled) { return pooled.object == object; }),
                    g->m_Pool.end());
}

// ---------------------------------------------------------------- attach

bool EntityComponent::AttachEntity(EntityLogic* child, int parentEntityId, const std::string& parentTransformPath,
                                   std::any userData) {
  if (!child || !child->GetEntity()) {
    Log::Warning("Child entity is invalid.");
    return false;
  }
  return AttachEntity(child->Id(), parentEntityId, parentTransformPath, std::move(userData));
}

bool EntityComponent::AttachEntity(int childEntityId, int parentEntityId, const std::string& parentTransformPath,
                                   std::any userData) {
  if (childEntityId == parentEntityId) {
    Log::Warning("Can not attach entity '{0}' to itself.", childEntityId);
    return false;
  }
  Entity* child = GetEntity(childEntityId);
  Entity* parent = GetEntity(parentEntityId);
  if (!child || !parent) {
    Log::Warning("Can not attach entity '{0}' to entity '{1}': one of them is not shown.", childEntityId, parentEntityId);
    return false;
  }
  // Walks from the new parent up to the top. With 3 attached to 2 and 2 to 1, attaching 1 to 3
  // visits 3, 2 and 1 and is refused. As loops are refused here, the walk ends.
  for (Entity* p = parent; p; p = p->m_Parent)
    if (p == child) {
      Log::Warning("Can not attach entity '{0}' below its own child '{1}'.", childEntityId, parentEntityId);
      return false;
    }
  engine::GameObject* parentObject = parent->GetGameObject();
  // A path is first looked up from the parent's root. A plain name such as "Hand" is then searched
  // at any depth, while "Arm/Hand" is not. Failing to find it does not fail the attach.
  if (!parentTransformPath.empty()) {
    engine::GameObject* found = parentObject->FindChild(parentTransformPath);
    if (!found && parentTransformPath.find('/') == std::string::npos)
      found = parentObject->FindDescendant(parentTransformPath);
    if (found) parentObject = found;
    else Log::Warning("Can not find transform path '{0}' below entity '{1}'; attaching to its root.",
                      parentTransformPath, parentEntityId);
  }
  // Comes after the checks, so a refused attach leaves the old parent in place. Attaching again to
  // the same parent also detaches first, with its hooks.
  if (child->m_Parent) InternalDetach(child, userData);
  child->GetGameObject()->SetParent(parentObject, true);
  child->m_Parent = parent;
  engine::Transform* parentTransform = &parentObject->GetTransform();
  // The parent is told before the child, and both after the link is set, so either hook sees the
  // new parent.
  if (parent->m_Logic)
    engine::World::Guard("EntityLogic.OnAttached",
                         [&] { parent->m_Logic->OnAttached(child->m_Logic, parentTransform, userData); });
  if (child->m_Logic)
    engine::World::Guard("EntityLogic.OnAttachTo",
                         [&] { child->m_Logic->OnAttachTo(parent->m_Logic, parentTransform, userData); });
  return true;
}

bool EntityComponent::DetachEntity(int childEntityId, std::any userData) {
  Entity* child = GetEntity(childEntityId);
  if (!child || !child->m_Parent) {
    Log::Warning("Entity '{0}' is not attached.", childEntityId);
    return false;
  }
  InternalDetach(child, userData);
  return true;
}

void EntityComponent::DetachChildEntities(int parentEntityId, std::any userData) {
  // GetChildEntities returns a separate list, so clearing the parent links does not disturb the
  // loop.
  for (auto* child : GetChildEntities(parentEntityId)) InternalDetach(child, userData);
}

void EntityComponent::InternalDetach(Entity* child, const std::any& userData) {
  Entity* parent = child->m_Parent;
  if (!parent) return;
  // Cleared before the hooks, so a detach of the same child from inside one finds nothing to undo.
  // The local pointer keeps the parent for the calls below.
  child->m_Parent = nullptr;
  if (child->m_Group) child->GetGameObject()->SetParent(child->m_Group->GroupObject(), true);
  if (parent->m_Logic)
    engine::World::Guard("EntityLogic.OnDetached", [&] { parent->m_Logic->OnDetached(child->m_Logic, userData); });
  if (child->m_Logic)
    engine::World::Guard("EntityLogic.OnDetachFrom", [&] { child->m_Logic->OnDetachFrom(parent->m_Logic, userData); });
}

Entity* EntityComponent::GetParentEntity(int childEntityId) const {
  Entity* child = GetEntity(childEntityId);
  return child ? child->m_Parent : nullptr;
}

std::vector<Entity*> EntityComponent::GetChildEntities(int parentEntityId) const {
  std::vector<Entity*> out;
  Entity* parent = GetEntity(parentEntityId);
  // Without this check a missing parent would compare as null and match every unattached entity.
  if (!parent) return out;
  // Children are not stored anywhere; m_Parent is the only record of the link, and the result
  // follows show order.
  for (auto* e : m_ShowOrder)
    if (e->m_Parent == parent) out.push_back(e);
  return out;
}

// ---------------------------------------------------------------- frame

void EntityComponent::ReleaseExpired(EntityGroup& group, double now) {
  // Expiry is looked at only once per interval, so an instance can outlive its expire time. With
  // both at 60 and passes at 120 and 180, one hidden at 100 is 20 old at the first and released at
  // the second, at age 80.
  if (now - group.m_LastRelease < group.InstanceAutoReleaseInterval()) return;
  group.m_LastRelease = now;
  // Collected first and destroyed afterwards, because destroying an object can call
  // OnEntityDestroyed, which edits this same pool and would break the iterator.
  std::vector<engine::GameObject*> doomed;
  for (auto it = group.m_Pool.begin(); it != group.m_Pool.end();) {
    if (now - it->hiddenAt >= group.InstanceExpireTime()) {
      doomed.push_back(it->object);
      it = group.m_Pool.erase(it);
    } else {
      ++it;
    }
  }
  for (auto* object : doomed) {
    if (auto* e = object->GetComponent<Entity>()) e->m_Owner = nullptr;
    GetWorld()->Destroy(object);
  }
}

// Shows the requests that are due, then updates the logics, then releases expired instances. An
// entity shown in the first step gets its first OnUpdate in the same call.
void EntityComponent::Update() {
  const int64_t frame = FrameNow();
  // Requests whose template was already cached: shown on a frame after the request, by priority.
  std::vector<const Pending*> due;
  for (auto& [id, p] : m_Loading)
    if (p.templateReady && p.frame < frame) due.push_back(&p);
  if (!due.empty()) {
    // Higher priority first, then the earlier request: priorities 5, 9, 5 with orders 1, 2, 3 are
    // shown as orders 2, 1, 3.
    std::sort(due.begin(), due.end(), [](const Pending* a, const Pending* b) {
      return a->priority != b->priority ? a->priority > b->priority : a->order < b->order;
    });
    // Only ids are kept, because Show runs hooks that may hide or add requests and leave the
    // pointers in due dangling.
    std::vector<int> ids;
    for (auto* p : due) ids.push_back(p->id);
    for (int id : ids) {
      auto it = m_Loading.find(id);
      // A hook of an entity shown earlier in this loop has cancelled this request.
      if (it == m_Loading.end()) continue;
      Pending p = std::move(it->second);
      m_Loading.erase(it);
      Show(p);
    }
  }

  const engine::Time& time = GetWorld()->GetTime();
  // A snapshot, because OnUpdate may show or hide entities. One shown by a hook waits for the next
  // frame, and one hidden before its turn is skipped.
  auto shown = m_ShowOrder;
  for (auto* e : shown) {
    if (!IsValidEntity(e) || !e->m_Logic) continue;
    engine::World::Guard("EntityLogic.OnUpdate",
                         [&] { e->m_Logic->OnUpdate(time.deltaTime, time.unscaledDeltaTime); });
  }

  const double now = ClockNow();
  for (auto& g : m_Groups) ReleaseExpired(*g, now);
}

void EntityComponent::OnDestroy() {
  // Set before anything is taken down, so OnEntityDestroyed ignores the entities destroyed from
  // here on.
  m_ShuttingDown = true;
  auto shown = m_ShowOrder;
  for (auto* e : shown)
    if (IsValidEntity(e)) InternalHide(e, true, {});
  // Cleared after the hooks have run, so requests they added are dropped too.
  m_Loading.clear();
  ServiceComponent::OnDestroy();
}

}  // namespace framework
