#pragma once
// The framework's record of one form instance, kept on the form's root object beside its logic.
#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace framework {

class UIComponent;
class UIFormLogic;
class UIGroup;

class UIForm : public engine::Component {
 public:
  /// Serial id of the current (or last) opening.
  int SerialId() const { return m_SerialId; }
  const std::string& UIFormAssetName() const { return m_AssetName; }
  UIGroup* GetUIGroup() const { return m_Group; }
  /// Place in the group counted from the bottom (1 = bottom); 0 while not in a group.
  int DepthInUIGroup() const { return m_DepthInUIGroup; }
  bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }
  UIFormLogic* Logic() const { return m_Logic; }
  /// Registered name of the logic type ("Quellar.MenuForm"), empty when the layout carried the logic.
  const std::string& UIFormLogicTypeName() const { return m_LogicTypeName; }
  /// Root node of the layout this instance was built from, or null.
  const nlohmann::json* Layout() const { return m_Layout.get(); }

  /// Tells the UI component when the object is destroyed behind its back.
  void OnDestroy() override;

 private:
  friend class UIComponent;
  friend class UIGroup;
  int m_SerialId = 0;
  std::string m_AssetName;
  std::string m_LogicTypeName;
  UIGroup* m_Group = nullptr;
  int m_DepthInUIGroup = 0;
  bool m_PauseCoveredUIForm = false;
  UIFormLogic* m_Logic = nullptr;
  std::shared_ptr<const nlohmann::json> m_Layout;
  UIComponent* m_Owner = nullptr;
  engine::WeakHandle<UIComponent> m_OwnerAlive;
};

}  // namespace framework
