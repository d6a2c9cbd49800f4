/*
 * Runs the procedures as a state machine: Start initialises them all and enters the entrance,
 * Update ticks the current one, ChangeState swaps it and Shutdown ends the run. The methods share
 * m_Current, which is null before Start and after Shutdown; that makes Update do nothing and
 * ChangeState throw. Hooks run through World::Guard under a label built from StateName, and the
 * flags are set before the hooks so that calls made from inside a hook meet a consistent machine.
 */
#include "framework/procedure/procedure_owner.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/procedure/procedure_base.h"

namespace framework {

using engine::Log;

namespace {
// The demangler allocates its result with malloc, hence the free, which accepts null. If
// demangling fails, the mangled name is returned.
std::string Demangle(const char* mangled) {
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return out;
}
}  // namespace

ProcedureOwner::ProcedureOwner(std::vector<std::unique_ptr<ProcedureBase>> procedures, std::string name)
    : m_Name(std::move(name)) {
  for (auto& p : procedures) {
    if (!p) continue;
    const ProcedureBase& procedure = *p;
    // typeid on the dereferenced object gives its dynamic type, so two objects of one class clash
    // and the first is kept, while a base and its derived class count as different.
    if (Find(typeid(procedure))) {
      Log::Error("FSM '{0}' got procedure '{1}' twice; the second one is dropped.", m_Name, StateName(p.get()));
      continue;
    }
    m_States.push_back(std::move(p));
  }
}

ProcedureOwner::~ProcedureOwner() { Shutdown(); }

std::string ProcedureOwner::StateName(const ProcedureBase* state) const {
  if (!state) return "null";
  auto it = m_StateNames.find(state);
  if (it != m_StateNames.end()) return it->second;
  return Demangle(typeid(*state).name());
}

void ProcedureOwner::SetStateName(const ProcedureBase* state, std::string name) { m_StateNames[state] = std::move(name); }

// Matches the exact dynamic type: asking for a base class does not find a procedure derived from
// it.
ProcedureBase* ProcedureOwner::Find(std::type_index type) const {
  for (auto& s : m_States) {
    const ProcedureBase& state = *s;
    if (std::type_index(typeid(state)) == type) return s.get();
  }
  return nullptr;
}

std::vector<ProcedureBase*> ProcedureOwner::GetAllStates() const {
  std::vector<ProcedureBase*> out;
  for (auto& s : m_States) out.push_back(s.get());
  return out;
}

void ProcedureOwner::Start(const ProcedureBase* entrance) {
  if (m_Started) throw engine::InvalidOperationException(Log::Fmt("FSM '{0}' is already started.", m_Name));
  ProcedureBase* first = nullptr;
  for (auto& s : m_States)
    if (s.get() == entrance) first = s.get();
  if (!first)
    throw engine::ArgumentException(Log::Fmt("FSM '{0}' can not start: the entrance procedure is not one of its procedures.", m_Name));
  // Set before the hooks, so a Start called from OnInit throws.
  m_Started = true;
  for (auto& s : m_States) {
    ProcedureBase* state = s.get();
    engine::World::Guard(("procedure '" + StateName(state) + "' OnInit").c_str(), [&] { state->OnInit(*this); });
  }
  // Becomes current only after the OnInit pass, so ChangeState throws inside OnInit but works
  // inside OnEnter.
  m_Current = first;
  m_CurrentTime = 0.0f;
  engine::World::Guard(("procedure '" + StateName(first) + "' OnEnter").c_str(), [&] { first->OnEnter(*this); });
}

void ProcedureOwner::Update(float elapseSeconds, float realElapseSeconds) {
  if (!m_Current) return;
  // Time is added before the hook: frames of 0.02 and 0.03 after entry show OnUpdate 0.02, then
  // 0.05.
  m_CurrentTime += elapseSeconds;
  ProcedureBase* state = m_Current;
  engine::World::Guard(("procedure '" + StateName(state) + "' OnUpdate").c_str(),
                       [&] { state->OnUpdate(*this, elapseSeconds, realElapseSeconds); });
}

void ProcedureOwner::ChangeState(std::type_index type) {
  if (!m_Current)
    throw engine::InvalidOperationException(Log::Fmt("FSM '{0}' is not running, can not change state.", m_Name));
  if (m_Leaving)
    throw engine::InvalidOperationException(
        Log::Fmt("FSM '{0}' can not change state while procedure '{1}' is being left.", m_Name, StateName(m_Current)));
  ProcedureBase* next = Find(type);
  if (!next)
    throw engine::KeyNotFoundException(
        Log::Fmt("FSM '{0}' can not change state to '{1}' which is not exist.", m_Name, Demangle(type.name())));
  ProcedureBase* current = m_Current;
  // A failing hook is logged; the change still completes so the machine is never between procedures.
  m_Leaving = true;
  engine::World::Guard(("procedure '" + StateName(current) + "' OnLeave").c_str(),
                       [&] { current->OnLeave(*this, false); });
  m_Leaving = false;
  // The new procedure is current, with its time at 0, before OnEnter runs. OnEnter may therefore
  // change state again; the outer call has nothing left to do once it returns.
  m_Current = next;
  m_CurrentTime = 0.0f;
  engine::World::Guard(("procedure '" + StateName(next) + "' OnEnter").c_str(), [&] { next->OnEnter(*this); });
}

void ProcedureOwner::Shutdown() {
  if (m_Destroyed) return;
  // Set first, so a Shutdown called from a hook, or later by the destructor, returns at once.
  m_Destroyed = true;
  // Without a Start no OnInit ran, so no OnDestroy is owed.
  if (!m_Started) return;
  if (ProcedureBase* current = m_Current) {
    m_Leaving = true;
    engine::World::Guard(("procedure '" + StateName(current) + "' OnLeave").c_str(),
                         [&] { current->OnLeave(*this, true); });
    m_Leaving = false;
  }
  m_Current = nullptr;
  for (auto& s : m_States) {
    ProcedureBase* state = s.get();
    engine::World::Guard(("procedure '" + StateName(state) + "' OnDestroy").c_str(), [&] { state->OnDestroy(*this); });
  }
}

std::string ProcedureOwner::MissingDataMessage(const std::string& name) const {
  return Log::Fmt("FSM '{0}' has no data '{1}'.", m_Name, name);
}

std::string ProcedureOwner::WrongDataMessage(const std::string& name, const std::any& value, const char* wanted) const {
  return Log::Fmt("FSM '{0}' data '{1}' is a '{2}', not a '{3}'.", m_Name, name, Demangle(value.type().name()),
                  Demangle(wanted));
}

}  // namespace framework
