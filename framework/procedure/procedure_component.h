#pragma once
// The procedure service: creates the procedure machine and updates its current procedure every frame.
//
// From code:    procedure->Initialize(procedures, entranceIndex)    (at once)
// From content: { "type": "ProcedureComponent",
//                 "availableProcedureTypeNames": ["Quellar.ProcedureLaunch", ...],
//                 "entranceProcedureTypeName": "Quellar.ProcedureLaunch" }
// Content-listed procedures are created at the end of the first frame, once every component of the
// start scene has had its Start, so their OnInit hooks find every service.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/base/service_registry.h"
#include "framework/procedure/procedure_base.h"
#include "framework/procedure/procedure_owner.h"

namespace framework {

class ProcedureComponent : public ServiceComponent {
 public:
  ProcedureComponent();
  ~ProcedureComponent() override;

  /// Creates the machine: every OnInit runs, then procedures[entranceIndex] is entered.
  /// False (logged) when the machine exists already or the entrance is out of range.
  bool Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures, size_t entranceIndex);
  /// The same, by type names of the procedure registry. False (logged) when a name is unknown.
  bool Initialize(const std::vector<std::string>& typeNames, const std::string& entranceTypeName);

  /// The machine; nullptr before Initialize.
  ProcedureOwner* Owner() const { return m_Owner.get(); }
  /// The current procedure; nullptr before Initialize or after shutdown.
  ProcedureBase* CurrentProcedure() const { return m_Owner ? m_Owner->CurrentState() : nullptr; }
  /// Game seconds since the current procedure was entered.
  float CurrentProcedureTime() const { return m_Owner ? m_Owner->CurrentStateTime() : 0.0f; }
  template <typename T>
  bool IsCurrent() const {
    return dynamic_cast<T*>(CurrentProcedure()) != nullptr;
  }
  template <typename T>
  bool HasProcedure() const {
    return m_Owner && m_Owner->HasState<T>();
  }
  template <typename T>
  T* GetProcedure() const {
    return m_Owner ? m_Owner->GetState<T>() : nullptr;
  }

  void Deserialize(const nlohmann::json& data) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<ProcedureOwner> m_Owner;
  std::vector<std::string> m_TypeNames;
  std::string m_EntranceTypeName;
};

}  // namespace framework
