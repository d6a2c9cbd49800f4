#pragma once
// The UI form manager. OpenUIForm returns a new serial id at once; on a later frame the form's layout
// (an object template, read once and kept) is instantiated under its group, or a closed instance of the
// same layout is reused, its logic gets OnInit (first time only) and OnOpen, and the group re-evaluates
// cover and pause (see UIGroup). Then OpenUIFormSuccessEventArgs or OpenUIFormFailureEventArgs is
// raised. Closing runs OnCover/OnPause (when not already), OnClose, refreshes the group, raises
// CloseUIFormCompleteEventArgs and keeps the instance for reuse.
//
// The logic of a form is, in this order: a UIFormLogic the layout's root already carries, the type named
// by the layout root's "logic" key, or the type the game's resolver names for the asset.
#include <any>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/object_loader.h"
#include "framework/base/service_registry.h"
#include "framework/event/game_event_args.h"
#include "framework/resource/asset_cache.h"
#include "framework/ui/ui_form.h"
#include "framework/ui/ui_form_logic.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "framework/ui/ui_group.h"

namespace framework {

class OpenUIFormSuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<OpenUIFormSuccessEventArgs>();
  int Id() const override { return EventId; }
  OpenUIFormSuccessEventArgs(UIForm* form, int serialId, float duration, std::any userData)
      : m_UIForm(form), m_SerialId(serialId), m_Duration(duration), m_UserData(std::move(userData)) {}
  /// The opened form. The event is queued: check HasUIForm(SerialId()) if it may have closed since.
  UIForm* GetUIForm() const { return m_UIForm; }
  int SerialId() const { return m_SerialId; }
  float Duration() const { return m_Duration; }
  const std::any& UserData() const { return m_UserData; }

 private:
  UIForm* m_UIForm;
  int m_SerialId;
  float m_Duration;
  std::any m_UserData;
};

class OpenUIFormFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<OpenUIFormFailureEventArgs>();
  int Id() const override { return EventId; }
  OpenUIFormFailureEventArgs(int serialId, std::string assetName, std::string groupName, bool pauseCovered,
                             std::string error, std::any userData)
      : m_SerialId(serialId),
        m_UIFormAssetName(std::move(assetName)),
        m_UIGroupName(std::move(groupName)),
        m_PauseCoveredUIForm(pauseCovered),
        m_ErrorMessage(std::move(error)),
        m_UserData(std::move(userData)) {}
  int SerialId() const { return m_SerialId; }
  const std::string& UIFormAssetName() const { return m_UIFormAssetName; }
  const std::string& UIGroupName() const { return m_UIGroupName; }
  bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  int m_SerialId;
  std::string m_UIFormAssetName;
  std::string m_UIGroupName;
  bool m_PauseCoveredUIForm;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

class CloseUIFormCompleteEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<CloseUIFormCompleteEventArgs>();
  int Id() const override { return EventId; }
  CloseUIFormCompleteEventArgs(int serialId, std::string assetName, UIGroup* group, std::any userData)
      : m_SerialId(serialId), m_UIFormAssetName(std::move(assetName)), m_UIGroup(group), m_UserData(std::move(userData)) {}
  int SerialId() const { return m_SerialId; }
  const std::string& UIFormAssetName() const { return m_UIFormAssetName; }
  UIGroup* GetUIGroup() const { return m_UIGroup; }
  const std::any& UserData() const { return m_UserData; }

 private:
  int m_SerialId;
  std::string m_UIFormAssetName;
  UIGroup* m_UIGroup;
  std::any m_UserData;
};

class UIComponent : public ServiceComponent {
 public:
  using GroupHelperFactory = std::function<std::unique_ptr<UIGroupHelperBase>()>;
  /// Names the logic type for a layout that does not carry or name one ("" = none).
  using LogicResolver = std::function<std::string(const std::string& uiFormAssetName, const nlohmann::json& layout)>;

  UIComponent();
  ~UIComponent() override;

  // Groups.
  /// False (logged) when the name is empty or taken.
  bool AddUIGroup(const std::string& uiGroupName, int depth = 0);
  bool HasUIGroup(const std::string& uiGroupName) const { return GetUIGroup(uiGroupName) != nullptr; }
  UIGroup* GetUIGroup(const std::string& uiGroupName) const;
  std::vector<UIGroup*> GetAllUIGroups() const;
  int UIGroupCount() const { return static_cast<int>(m_Groups.size()); }
  /// Moves a group to another depth; every form in it gets OnDepthChanged.
  bool SetUIGroupDepth(const std::string& uiGroupName, int depth);
  bool SetUIGroupPause(const std::string& uiGroupName, bool pause);
  /// Type of the per-group helper of groups added from now on (default: a plain UIGroupHelperBase).
  void SetUIGroupHelperFactory(GroupHelperFactory factory) { m_HelperFactory = std::move(factory); }
  void SetUIFormLogicResolver(LogicResolver resolver) { m_Resolver = std::move(resolver); }
  /// Object the group objects hang under (default: a child of this component's object).
  engine::GameObject* InstanceRoot();
  void SetInstanceRoot(engine::GameObject* root);

  // Forms.
  /// A new serial id for this request (1, 2, 3, ...), also when the open then fails.
  int OpenUIForm(const std::string& uiFormAssetName, const std::string& uiGroupName, int priority = 0,
                 bool pauseCoveredUIForm = false, std::any userData = {});
  bool IsLoadingUIForm(int serialId) const { return m_Loading.count(serialId) > 0; }
  bool IsLoadingUIForm(const std::string& uiFormAssetName) const;
  bool HasUIForm(int serialId) const { return GetUIForm(serialId) != nullptr; }
  bool HasUIForm(const std::string& uiFormAssetName) const { return GetUIForm(uiFormAssetName) != nullptr; }
  /// The open form with this serial id / asset (the top-most of that asset), or null.
  UIForm* GetUIForm(int serialId) const;
  UIForm* GetUIForm(const std::string& uiFormAssetName) const;
  std::vector<UIForm*> GetUIForms(const std::string& uiFormAssetName) const;
  std::vector<UIForm*> GetAllLoadedUIForms() const;
  std::vector<int> GetAllLoadingUIFormSerialIds() const;
  bool IsValidUIForm(const UIForm* form) const;

  /// Closes an open form, or cancels one still loading. False (warning) when there is no such form.
  bool CloseUIForm(int serialId, std::any userData = {});
  bool CloseUIForm(UIForm* form, std::any userData = {});
  bool CloseUIForm(UIFormLogic* logic, std::any userData = {});
  void CloseAllLoadedUIForms(std::any userData = {});
  void CloseAllLoadingUIForms();
  /// Brings an open form to the top of its group and calls its OnRefocus.
  bool RefocusUIForm(UIForm* form, std::any userData = {});

  // Closed instances kept for reuse.
  int PooledInstanceCount() const { return static_cast<int>(m_Pool.size()); }
  void SetInstanceCapacity(int capacity) { m_InstanceCapacity = capacity < 0 ? 0 : capacity; }
  void SetInstanceExpireTime(float seconds) { m_InstanceExpireTime = seconds; }
  void SetInstanceAutoReleaseInterval(float seconds) { m_AutoReleaseInterval = seconds; }
  /// Layout files read so far (each once).
  int CachedTemplateCount() const { return m_Templates.Count(); }

  void Deserialize(const nlohmann::json& data) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  friend class UIForm;
  friend class UIGroup;
  struct Pending {
    int serialId = 0;
    std::string assetName;
    std::string groupName;
    int priority = 0;
    bool pauseCovered = false;
    std::any userData;
    int64_t frame = 0;
    double startTime = 0.0;
    bool ready = false;
  };
  struct Pooled {
    std::string assetName;
    engine::GameObject* object = nullptr;
    double closedAt = 0.0;
  };
  struct Template {
    std::shared_ptr<engine::ObjectTemplate> tmpl;
    std::shared_ptr<const nlohmann::json> layout;
  };
  void RequestTemplate(int serialId, const std::string& assetName, int priority);
  static std::optional<Template> DecodeTemplate(const Asset& asset, std::string& error);
  void Open(Pending& p);
  void Fail(const Pending& p, const std::string& error);
  void InternalClose(UIForm* form, bool isShutdown, const std::any& userData);
  void OnUIFormDestroyed(UIForm* form);
  std::string LogicNameFor(const std::string& assetName, const nlohmann::json& layout) const;
  std::unique_ptr<UIGroupHelperBase> MakeHelper() const;
  double ClockNow() const;
  int64_t FrameNow() const;

  std::vector<std::unique_ptr<UIGroup>> m_Groups;
  std::unordered_map<int, Pending> m_Loading;
  AssetCache<Template> m_Templates{&UIComponent::DecodeTemplate};
  std::vector<Pooled> m_Pool;
  GroupHelperFactory m_HelperFactory;
  std::string m_HelperTypeName;
  LogicResolver m_Resolver;
  engine::GameObject* m_InstanceRoot = nullptr;
  std::string m_InstanceRootName;
  std::vector<std::pair<std::string, int>> m_ConfiguredGroups;
  int m_Serial = 0;
  int m_InstanceCapacity = 16;
  float m_InstanceExpireTime = 60.0f;
  float m_AutoReleaseInterval = 60.0f;
  double m_LastRelease = 0.0;
  bool m_ShuttingDown = false;
};

}  // namespace framework
