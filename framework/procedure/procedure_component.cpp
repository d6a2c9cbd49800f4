/*
 * Builds the procedure machine from ready-made objects or from registry names and feeds it the
 * frame's times until the component is destroyed. Content takes the longer path: Deserialize
 * stores the names, Start launches a routine, and that routine calls the name-based Initialize at
 * the end of the frame. Both Initialize overloads finish in the machine's own Start, run under a
 * guard. A set m_Owner marks the machine as existing and blocks a second Initialize.
 */
#include "framework/procedure/procedure_component.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/procedure/procedure_registry.h"

namespace framework {

using engine::Log;

ProcedureComponent::ProcedureComponent() = default;
ProcedureComponent::~ProcedureComponent() = default;

bool ProcedureComponent::Initialize(std::vector<std::unique_ptr<ProcedureBase>> procedures, size_t entranceIndex) {
  if (m_Owner) {
    Log::Error("Procedure machine is already initialized.");
    return false;
  }
  if (entranceIndex >= procedures.size() || !procedures[entranceIndex]) {
    Log::Error("Entrance procedure index '{0}' is invalid ({1} procedures).", entranceIndex, procedures.size());
    return false;
  }
  ProcedureBase* entrance = procedures[entranceIndex].get();
  m_Owner = std::make_unique<ProcedureOwner>(std::move(procedures));
  return engine::World::Guard("procedure machine start", [&] { m_Owner->Start(entrance); });
}

bool ProcedureComponent::Initialize(const std::vector<std::string>& typeNames, const std::string& entranceTypeName) {
  if (m_Owner) {
    Log::Error("Procedure machine is already initialized.");
    return false;
  }
  std::vector<std::unique_ptr<ProcedureBase>> procedures;
  // The size serves as "not found", since real indexes stop one below it. With names {A, B} and
  // entrance B the loop stores 1; an entrance that is not listed leaves 2 and is rejected below,
  // as is an empty list (0 == 0).
  size_t entrance = typeNames.size();
  for (const auto& name : typeNames) {
    auto p = ProcedureRegistry::Instance().Create(name);
    if (!p) {
      Log::Error("Can not find procedure type '{0}'.", name);
      return false;
    }
    if (name == entranceTypeName) entrance = procedures.size();
    procedures.push_back(std::move(p));
  }
  if (entrance == typeNames.size()) {
    Log::Error("Entrance procedure '{0}' is not one of the available procedures.", entranceTypeName);
    return false;
  }
  // Pointers and names are paired up before the move empties `procedures`. Index i fits both lists
  // because a failed creation has already returned.
  std::vector<std::pair<const ProcedureBase*, std::string>> names;
  for (size_t i = 0; i < procedures.size(); ++i) names.emplace_back(procedures[i].get(), typeNames[i]);
  ProcedureBase* first = procedures[entrance].get();
  m_Owner = std::make_unique<ProcedureOwner>(std::move(procedures));
  // Names go in before Start so that the guard labels of the first hooks already show them.
  for (auto& [p, n] : names) m_Owner->SetStateName(p, n);
  return engine::World::Guard("procedure machine start", [&] { m_Owner->Start(first); });
}

void ProcedureComponent::Deserialize(const nlohmann::json& data) {
  m_TypeNames.clear();
  if (data.contains("availableProcedureTypeNames") && data["availableProcedureTypeNames"].is_array())
    for (const auto& n : data["availableProcedureTypeNames"])
      if (n.is_string()) m_TypeNames.push_back(n.get<std::string>());
  m_EntranceTypeName = engine::json::String(data, "entranceProcedureTypeName");
}

namespace {
// The parameters are taken by value because the coroutine outlives the call that starts it.
engine::Routine StartAtEndOfFrame(ProcedureComponent* self, std::vector<std::string> names, std::string entrance) {
  co_await engine::WaitForEndOfFrame{};
  // Code may have initialised the machine during the wait, so the owner is checked again.
  if (!self->Owner()) self->Initialize(names, entrance);
}
}  // namespace

void ProcedureComponent::Start() {
  if (m_Owner || m_TypeNames.empty()) return;
  StartRoutine(StartAtEndOfFrame(this, m_TypeNames, m_EntranceTypeName));
}

void ProcedureComponent::Update() {
  if (!m_Owner) return;
  const engine::Time& t = GetWorld()->GetTime();
  m_Owner->Update(t.deltaTime, t.unscaledDeltaTime);
}

void ProcedureComponent::OnDestroy() {
  if (m_Owner) m_Owner->Shutdown();
  ServiceComponent::OnDestroy();
}

}  // namespace framework
