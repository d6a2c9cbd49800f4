/*
 * Turns open and close requests for UI forms into instances living under group objects, and drives
 * their logic hooks. A request waits in m_Loading under its serial id and leaves it by one of two
 * ways: the template callback opens it when its layout had to be read, or Update opens it when the
 * layout was already cached. Both end in Open, and closing ends in InternalClose, which hands the
 * instance to m_Pool, where a later Open may pick it up again. Hooks can call back into the
 * manager, so entries leave these containers before game code runs, and loops over forms work on
 * copies and look each item up again.
 */
#include "framework/ui/ui_component.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "framework/base/named_groups.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;

// ---------------------------------------------------------------- registry and form record

UIFormLogicRegistry& UIFormLogicRegistry::Instance() {
  // Function-local static: built on first use, so registering from another file's static
  // initialiser works whatever the initialisation order.
  static UIFormLogicRegistry registry;
  return registry;
}

// Goes through the weak handle, not m_Owner, so a form that outlives its manager finds null here
// and does nothing. m_Owner may also have been cleared already when a pooled instance is
// discarded.
void UIForm::OnDestroy() {
  if (UIComponent* owner = m_OwnerAlive.Get()) owner->OnUIFormDestroyed(this);
}

// ---------------------------------------------------------------- component

UIComponent::UIComponent() = default;
UIComponent::~UIComponent() = default;

double UIComponent::ClockNow() const { return GetWorld() ? GetWorld()->GetClock().Now() : 0.0; }
int64_t UIComponent::FrameNow() const { return GetWorld() ? GetWorld()->GetTime().frameCount : 0; }

// Each current value is passed as the fallback for its key. Groups are only collected here, with
// depth 0 when none is given; Awake creates them. A negative capacity such as -3 becomes 0, which
// turns reuse off.
void UIComponent::Deserialize(const nlohmann::json& data) {
  m_InstanceRootName = engine::json::String(data, "instanceRoot", m_InstanceRootName);
  m_HelperTypeName = engine::json::String(data, "groupHelper", m_HelperTypeName);
  m_InstanceCapacity = std::max(0, engine::json::Int(data, "instanceCapacity", m_InstanceCapacity));
  m_InstanceExpireTime = engine::json::Float(data, "instanceExpireTime", m_InstanceExpireTime);
  m_AutoReleaseInterval = engine::json::Float(data, "instanceAutoReleaseInterval", m_AutoReleaseInterval);
  if (data.contains("groups") && data["groups"].is_array())
    for (const auto& g : data["groups"])
      m_ConfiguredGroups.emplace_back(engine::json::String(g, "name"), engine::json::Int(g, "depth", 0));
}

void UIComponent::Awake() {
  ServiceComponent::Awake();
  // Starts the release timer now, so the first sweep of the pool comes one full interval after
  // waking.
  m_LastRelease = ClockNow();
  // Groups from content wait until the whole scene exists (the instance root may be authored after us).
  auto groups = std::move(m_ConfiguredGroups);
  // A moved-from vector is valid but its contents are unspecified, hence the explicit clear.
  m_ConfiguredGroups.clear();
  for (auto& [name, depth] : groups) AddUIGroup(name, depth);
}

// Resolved on demand and cached: the configured name first, else a new child of this component's
// object. A fallback is cached too, so the warning is not repeated on each call. If the root is
// destroyed later, the next call resolves it again.
engine::GameObject* UIComponent::InstanceRoot() {
  if (m_InstanceRoot && !m_InstanceRoot->IsDestroyed()) return m_InstanceRoot;
  m_InstanceRoot = nullptr;
  if (!m_InstanceRootName.empty()) {
    m_InstanceRoot = GetWorld()->FindIncludingInactive(m_InstanceRootName);
    if (!m_InstanceRoot) Log::Warning("Can not find the UI instance root '{0}'; using a new one.", m_InstanceRootName);
  }
  if (!m_InstanceRoot) m_InstanceRoot = GetWorld()->CreateObject("UI Form Instances", GetGameObject());
  return m_InstanceRoot;
}

// Groups that already exist move along with the root. With null they stay where they are, and the
// next InstanceRoot call finds or creates a root for later groups.
void UIComponent::SetInstanceRoot(engine::GameObject* root) {
  m_InstanceRoot = root;
  for (auto& g : m_Groups)
    if (g->m_Object && root) g->m_Object->SetParent(root, false);
}

// Tries the factory, then the configured type name, then the plain base helper. A factory
// returning null or a type of the wrong kind falls through to the next choice, so the result is
// never null and AddUIGroup can attach it unchecked.
std::unique_ptr<UIGroupHelperBase> UIComponent::MakeHelper() const {
  if (m_HelperFactory)
    if (auto h = m_HelperFactory()) return h;
  if (!m_HelperTypeName.empty()) {
    auto c = engine::ComponentRegistry::Instance().Create(m_HelperTypeName);
    if (auto* h = dynamic_cast<UIGroupHelperBase*>(c.get())) {
      // Ownership passes from the component pointer to the helper pointer only after the cast
      // succeeded; when it fails, c still owns the object and deletes it.
      c.release();
      return std::unique_ptr<UIGroupHelperBase>(h);
    }
    Log::Error("UI group helper type '{0}' is not a registered group helper.", m_HelperTypeName);
  }
  return std::make_unique<UIGroupHelperBase>();
}

bool UIComponent::AddUIGroup(const std::string& uiGroupName, int depth) {
  if (uiGroupName.empty()) {
    Log::Error("UI group name is invalid.");
    return false;
  }
  if (HasUIGroup(uiGroupName)) {
    Log::Warning("UI group '{0}' already exists.", uiGroupName);
    return false;
  }
  auto group = std::make_unique<UIGroup>();
  group->m_Name = uiGroupName;
  group->m_Depth = depth;
  group->m_Object = GetWorld()->CreateObject("UI Group - " + uiGroupName, InstanceRoot());
  // The group object takes ownership of the helper and the group keeps a plain pointer. The
  // static_cast holds because MakeHelper returns nothing but UIGroupHelperBase types.
  group->m_Helper = static_cast<UIGroupHelperBase*>(group->m_Object->AttachComponent(MakeHelper()));
  UIGroupHelperBase* helper = group->m_Helper;
  engine::World::Guard("UIGroupHelper.SetDepth", [&] { helper->SetDepth(depth); });
  m_Groups.push_back(std::move(group));
  return true;
}

UIGroup* UIComponent::GetUIGroup(const std::string& uiGroupName) const {
  return FindNamedGroup(m_Groups, uiGroupName);
}

std::vector<UIGroup*> UIComponent::GetAllUIGroups() const { return AllGroups(m_Groups); }

bool UIComponent::SetUIGroupDepth(const std::string& uiGroupName, int depth) {
  UIGroup* g = GetUIGroup(uiGroupName);
  if (!g) {
    Log::Warning("UI group '{0}' is not exist.", uiGroupName);
    return false;
  }
  g->m_Depth = depth;
  // The helper gets the new depth before the forms are refreshed, so a form reacting to its depth
  // change finds the group already moved.
  if (auto* h = g->m_Helper) engine::World::Guard("UIGroupHelper.SetDepth", [&] { h->SetDepth(depth); });
  g->Refresh(true);
  return true;
}

bool UIComponent::SetUIGroupPause(const std::string& uiGroupName, bool pause) {
  UIGroup* g = GetUIGroup(uiGroupName);
  if (!g) {
    Log::Warning("UI group '{0}' is not exist.", uiGroupName);
    return false;
  }
  g->SetPause(pause);
  return true;
}

// ---------------------------------------------------------------- queries

bool UIComponent::IsLoadingUIForm(const std::string& uiFormAssetName) const {
  for (auto& [id, p] : m_Loading)
    if (p.assetName == uiFormAssetName) return true;
  return false;
}

UIForm* UIComponent::GetUIForm(int serialId) const {
  for (auto& g : m_Groups)
    if (UIForm* f = g->GetUIForm(serialId)) return f;
  return nullptr;
}

UIForm* UIComponent::GetUIForm(const std::string& uiFormAssetName) const {
  // Groups are searched in the order they were added, not by depth: with the asset open in two
  // groups, the one added first wins.
  for (auto& g : m_Groups)
    if (UIForm* f = g->GetUIForm(uiFormAssetName)) return f;
  return nullptr;
}

std::vector<UIForm*> UIComponent::GetUIForms(const std::string& uiFormAssetName) const {
  std::vector<UIForm*> out;
  for (auto& g : m_Groups)
    for (UIForm* f : g->GetUIForms(uiFormAssetName)) out.push_back(f);
  return out;
}

std::vector<UIForm*> UIComponent::GetAllLoadedUIForms() const {
  std::vector<UIForm*> out;
  for (auto& g : m_Groups)
    for (UIForm* f : g->GetAllUIForms()) out.push_back(f);
  return out;
}

std::vector<int> UIComponent::GetAllLoadingUIFormSerialIds() const {
  std::vector<int> out;
  for (auto& [id, p] : m_Loading) out.push_back(id);
  // The map has no order of its own; ids are handed out in rising order, so sorting them gives
  // request order.
  std::sort(out.begin(), out.end());
  return out;
}

// Membership in a group is what makes a form valid. A closed form waiting in the pool is in no
// group and is refused, although its object still exists.
bool UIComponent::IsValidUIForm(const UIForm* form) const {
  if (!form) return false;
  for (auto& g : m_Groups)
    if (g->Find(form)) return true;
  return false;
}

// ---------------------------------------------------------------- open

void UIComponent::Fail(const Pending& p, const std::string& error) {
  Log::Warning("Open UI form '{0}' failure: {1}", p.assetName, error);
  RaiseEvent(this, std::make_shared<OpenUIFormFailureEventArgs>(p.serialId, p.assetName, p.groupName, p.pauseCovered,
                                                                error, p.userData));
}

int UIComponent::OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority,
                            bool pauseCoveredUIForm, std::any userData) {
  Pending p;
  p.serialId = ++m_Serial;
  p.assetName = uiFormAssetName;
  p.groupName = uiGroupName;
  p.priority = priority;
  p.pauseCovered = pauseCoveredUIForm;
  p.userData = std::move(userData);
  p.frame = FrameNow();
  p.startTime = ClockNow();
  // A bad request still uses up a serial id. Its failure event is raised before this method
  // returns, so a listener should match on the asset name or user data if it does not know the id
  // yet.
  if (uiFormAssetName.empty()) {
    Fail(p, "UI form asset name is invalid.");
    return p.serialId;
  }
  if (!HasUIGroup(uiGroupName)) {
    Fail(p, "UI group '" + uiGroupName + "' is not exist.");
    return p.serialId;
  }
  // The id and the ready flag are copied out because p is moved into the map before they are used
  // again.
  const int serialId = p.serialId;
  p.ready = m_Templates.Contains(uiFormAssetName);
  const bool ready = p.ready;
  // The entry must be in the map before the template is requested: the callback finds its request
  // by serial id and treats a missing one as cancelled.
  m_Loading.emplace(serialId, std::move(p));
  if (!ready) RequestTemplate(serialId, uiFormAssetName, priority);
  return serialId;
}

void UIComponent::RequestTemplate(int serialId, const std::string& assetName, int priority) {
  m_Templates.Request(assetName, priority, this,
                      [this, serialId](const Template* tmpl, AssetLoadError, const std::string& error) {
                        auto it = m_Loading.find(serialId);
                        if (it == m_Loading.end()) return;  // closed while loading
                        // Taken out of the map before Open, so hooks run by Open may open or
                        // cancel other forms without disturbing this request, and the form no
                        // longer counts as loading.
                        Pending p = std::move(it->second);
                        m_Loading.erase(it);
                        if (tmpl) Open(p);
                        else Fail(p, error);
                      });
}

std::optional<UIComponent::Template> UIComponent::DecodeTemplate(const Asset& asset, std::string& error) {
  if (asset.Type() != AssetType::Json || !asset.Json().is_object()) {
    error = "UI form asset '" + asset.Name() + "' is not a layout.";
    return std::nullopt;
  }
  Template t;
  t.tmpl = std::make_shared<engine::ObjectTemplate>(asset.Json(), asset.FullPath());
  const nlohmann::json& doc = asset.Json();
  // The layout is the "object" member when the document has one, else the whole document.
  // LogicNameFor reads its "logic" key from this part.
  t.layout = std::make_shared<const nlohmann::json>(doc.contains("object") ? doc["object"] : doc);
  return t;
}

std::string UIComponent::LogicNameFor(const std::string& assetName, const nlohmann::json& layout) const {
  std::string name = engine::json::String(layout, "logic");
  // The resolver is asked only when the layout names no logic, so a name in the layout wins.
  if (name.empty() && m_Resolver) {
    engine::World::Guard("UI form logic resolver", [&] { name = m_Resolver(assetName, layout); });
  }
  return name;
}

void UIComponent::Open(Pending& p) {
  UIGroup* group = GetUIGroup(p.groupName);
  const Template* tmpl = m_Templates.Find(p.assetName);
  if (!group || !tmpl) {
    Fail(p, "UI form asset '" + p.assetName + "' is not loaded.");
    return;
  }
  engine::World& world = *GetWorld();

  engine::GameObject* object = nullptr;
  // Takes the first live match. Closed instances are appended, so this is the one closed longest
  // ago. It leaves the pool at once, or the expiry sweep in Update could destroy an open form.
  for (auto it = m_Pool.begin(); it != m_Pool.end(); ++it) {
    if (it->assetName == p.assetName && it->object && !it->object->IsDestroyed()) {
      object = it->object;
      m_Pool.erase(it);
      break;
    }
  }
  bool newInstance = object == nullptr;
  if (newInstance) {
    try {
      object = engine::ObjectLoader::Instantiate(world, *tmpl->tmpl, group->GroupObject());
    } catch (const std::exception& e) {
      Fail(p, "Can not instantiate UI form asset '" + p.assetName + "': " + e.what());
      return;
    }
  } else if (object->Parent() != group->GroupObject()) {
    // A reused instance may have been closed in another group, so it is moved under the group of
    // this request.
    object->SetParent(group->GroupObject(), false);
  }
  object->SetAsLastSibling();

  UIForm* form = object->GetComponent<UIForm>();
  if (!form) form = object->AddComponent<UIForm>();
  form->m_Owner = this;
  form->m_OwnerAlive = engine::Weak(this);

  // A reused instance still has its logic from the first opening. That is what keeps OnInit to a
  // single call per instance.
  UIFormLogic* logic = form->m_Logic;
  bool initLogic = false;
  if (!logic) {
    logic = object->GetComponent<UIFormLogic>();
    // Stays empty when the object already carries a logic component, and m_LogicTypeName is then
    // empty too. On failure it selects the message: an empty name means none was given, a filled
    // one that the registry could not create it.
    std::string name;
    if (!logic) {
      name = LogicNameFor(p.assetName, *tmpl->layout);
      if (auto made = name.empty() ? nullptr : UIFormLogicRegistry::Instance().Create(name))
        logic = static_cast<UIFormLogic*>(object->AttachComponent(std::move(made)));
    }
    if (!logic) {
      world.Destroy(object);
      Fail(p, name.empty() ? "UI form asset '" + p.assetName + "' names no form logic."
                           : "UI form logic type '" + name + "' is not registered.");
      return;
    }
    form->m_LogicTypeName = name;
    initLogic = true;
  }

  // Written on each open, since a reused instance still holds the serial id and settings of its
  // previous opening.
  form->m_SerialId = p.serialId;
  form->m_AssetName = p.assetName;
  form->m_PauseCoveredUIForm = p.pauseCovered;
  form->m_Layout = tmpl->layout;
  form->m_Logic = logic;
  form->m_DepthInUIGroup = 0;
  logic->m_UIForm = form;

  // Runs before the form joins its group, so inside OnInit the manager does not yet find the form
  // by its serial id.
  if (initLogic) engine::World::Guard("UIFormLogic.OnInit", [&] { logic->OnInit(p.userData); });
  group->Add(form);
  // Active before OnOpen, so the hook may start routines on it.
  logic->m_Available = true;
  logic->m_Visible = true;
  object->SetActive(true);
  engine::World::Guard("UIFormLogic.OnOpen", [&] { logic->OnOpen(p.userData); });
  group->Refresh();

  // Counts from the OpenUIForm call, so it covers the load, the wait for a later frame and the
  // hooks: requested at 10.0 and finished at 10.25 gives 0.25.
  float duration = static_cast<float>(ClockNow() - p.startTime);
  RaiseEvent(this, std::make_shared<OpenUIFormSuccessEventArgs>(form, p.serialId, duration, p.userData));
}

// ---------------------------------------------------------------- close

bool UIComponent::CloseUIForm(int serialId, std::any userData) {
  // Cancelling a pending request runs no hook, raises no event and drops userData.
  if (auto it = m_Loading.find(serialId); it != m_Loading.end()) {
    m_Loading.erase(it);  // it will not open; a layout being read stays cached
    return true;
  }
  UIForm* form = GetUIForm(serialId);
  if (!form) {
    Log::Warning("Can not find UI form '{0}'.", serialId);
    return false;
  }
  InternalClose(form, false, userData);
  return true;
}

bool UIComponent::CloseUIForm(UIForm* form, std::any userData) {
  if (!IsValidUIForm(form)) {
    Log::Warning("UI form is invalid.");
    return false;
  }
  InternalClose(form, false, userData);
  return true;
}

bool UIComponent::CloseUIForm(UIFormLogic* logic, std::any userData) {
  if (!logic || !logic->GetUIForm()) {
    Log::Warning("UI form is invalid.");
    return false;
  }
  return CloseUIForm(logic->GetUIForm(), std::move(userData));
}

void UIComponent::CloseAllLoadedUIForms(std::any userData) {
  // Works on a copy of the list, because each close changes the groups. The check skips forms that
  // an earlier form's OnClose has closed already.
  for (UIForm* f : GetAllLoadedUIForms())
    if (IsValidUIForm(f)) InternalClose(f, false, userData);
}

void UIComponent::CloseAllLoadingUIForms() { m_Loading.clear(); }

// Expects a form that is open. At shutdown it stops after OnClose: no refresh, event, recycling or
// pooling. Otherwise the group is refreshed only once the form is out and inactive, and the
// instance enters the pool last, so an open started from a hook cannot pick it up while it is
// still closing.
void UIComponent::InternalClose(UIForm* form, bool isShutdown, const std::any& userData) {
  UIGroup* group = form->m_Group;
  UIFormLogic* logic = form->m_Logic;
  const int serialId = form->m_SerialId;
  if (group) group->Remove(form);
  if (logic) {
    engine::World::Guard("UIFormLogic.OnClose", [&] { logic->OnClose(isShutdown, userData); });
    logic->m_Available = false;
    logic->m_Visible = false;
  }
  if (isShutdown) return;
  form->GetGameObject()->SetActive(false);
  if (group) group->Refresh();
  RaiseEvent(this, std::make_shared<CloseUIFormCompleteEventArgs>(serialId, form->m_AssetName, group, userData));
  if (logic) engine::World::Guard("UIFormLogic.OnRecycle", [&] { logic->OnRecycle(); });
  // With a capacity of 16, a form closed while 16 are pooled is destroyed, and a capacity of 0
  // keeps none. Lowering the capacity does not trim the pool; expiry does that.
  if (m_InstanceCapacity > PooledInstanceCount()) {
    m_Pool.push_back({form->m_AssetName, form->GetGameObject(), ClockNow()});
  } else {
    form->m_Owner = nullptr;
    GetWorld()->Destroy(form->GetGameObject());
  }
}

bool UIComponent::RefocusUIForm(UIForm* form, std::any userData) {
  if (!IsValidUIForm(form)) {
    Log::Warning("UI form is invalid.");
    return false;
  }
  UIGroup* group = form->m_Group;
  // Three orders are kept in step: the group's list, the sibling order of the objects, then cover
  // and pause through Refresh. OnRefocus comes after them and sees the final state.
  group->MoveToTop(form);
  form->GetGameObject()->SetAsLastSibling();
  group->Refresh();
  if (UIFormLogic* logic = form->m_Logic)
    engine::World::Guard("UIFormLogic.OnRefocus", [&] { logic->OnRefocus(userData); });
  return true;
}

// Called from UIForm::OnDestroy when an object goes away, whoever destroyed it. An open form is
// dropped from its group with a warning, without OnClose or a close event; a pooled one is dropped
// from the pool, so Open and the sweep do not keep a dangling pointer.
void UIComponent::OnUIFormDestroyed(UIForm* form) {
  // During shutdown OnDestroy is closing the forms itself, so groups and pool are left alone.
  if (m_ShuttingDown) return;
  if (IsValidUIForm(form)) {
    UIGroup* group = form->m_Group;
    group->m_Forms.erase(std::remove_if(group->m_Forms.begin(), group->m_Forms.end(),
                                        [&](const UIGroup::Info& i) { return i.form == form; }),
                         group->m_Forms.end());
    Log::Warning("UI form '{0}' was destroyed while open.", form->m_AssetName);
    group->Refresh();
  }
  engine::GameObject* object = form->GetGameObject();
  m_Pool.erase(std::remove_if(m_Pool.begin(), m_Pool.end(), [&](const Pooled& p) { return p.object == object; }),
               m_Pool.end());
}

// ---------------------------------------------------------------- frame

void UIComponent::Update() {
  const int64_t frame = FrameNow();
  // Ids are gathered first because Open can change m_Loading. A cached form requested in frame 100
  // opens in frame 101 at the earliest, which leaves the caller time to store the id. Entries that
  // are not ready are left to their template callback.
  std::vector<int> due;
  for (auto& [id, p] : m_Loading)
    if (p.ready && p.frame < frame) due.push_back(id);
  if (!due.empty()) {
    // Highest priority first, then request order.
    std::sort(due.begin(), due.end(), [&](int a, int b) {
      // Ids 4, 5 and 6 with priorities 0, 10 and 10 open as 5, 6, 4. Each id is known to be in the
      // map, so operator[] inserts nothing.
      int pa = m_Loading[a].priority, pb = m_Loading[b].priority;
      return pa != pb ? pa > pb : a < b;
    });
    for (int id : due) {
      // Looked up again because the hooks of a form opened earlier in this loop may have cancelled
      // this one.
      auto it = m_Loading.find(id);
      if (it == m_Loading.end()) continue;
      Pending p = std::move(it->second);
      m_Loading.erase(it);
      Open(p);
    }
  }

  const engine::Time& time = GetWorld()->GetTime();
  for (auto& g : m_Groups) {
    UIGroup* group = g.get();
    // Iterates over a copy, and Find checks each form again, since an OnUpdate may close or pause
    // a form later in the list. A form that is covered but not paused still updates.
    for (UIForm* form : group->GetAllUIForms()) {
      const UIGroup::Info* info = group->Find(form);
      if (!info || info->paused || !form->m_Logic) continue;
      UIFormLogic* logic = form->m_Logic;
      engine::World::Guard("UIFormLogic.OnUpdate",
                           [&] { logic->OnUpdate(time.deltaTime, time.unscaledDeltaTime); });
    }
  }

  const double now = ClockNow();
  // Expiry is checked only at these sweeps, so an instance can outlive its expire time. With both
  // at 60 and sweeps at 120 and 180, one closed at 61 is 59 seconds old at the first, stays, and
  // goes at the second.
  if (now - m_LastRelease >= m_AutoReleaseInterval) {
    m_LastRelease = now;
    // Expired entries leave the pool before anything is destroyed, because destroying a form calls
    // OnUIFormDestroyed, which erases from m_Pool and would invalidate the iterator.
    std::vector<engine::GameObject*> doomed;
    for (auto it = m_Pool.begin(); it != m_Pool.end();) {
      if (now - it->closedAt >= m_InstanceExpireTime) {
        doomed.push_back(it->object);
        it = m_Pool.erase(it);
      } else {
        ++it;
      }
    }
    for (auto* object : doomed) {
      if (auto* f = object->GetComponent<UIForm>()) f->m_Owner = nullptr;
      GetWorld()->Destroy(object);
    }
  }
}

void UIComponent::OnDestroy() {
  // Set first, so forms destroyed from here on do not call back into the groups. Open forms still
  // get OnClose with isShutdown true; pending requests are dropped without a failure event.
  m_ShuttingDown = true;
  for (UIForm* f : GetAllLoadedUIForms()) InternalClose(f, true, {});
  m_Loading.clear();
  ServiceComponent::OnDestroy();
}

}  // namespace framework
