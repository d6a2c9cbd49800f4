#pragma once
// The procedure machine: owns the procedures, knows the current one, runs the hooks and keeps the
// procedure data (typed values under names that procedures hand to each other).
#include <any>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/exceptions.h"

namespace framework {

class ProcedureBase;

class ProcedureOwner {
 public:
  /// Takes the procedures; none is initialised or entered yet (see Start).
  explicit ProcedureOwner(std::vector<std::unique_ptr<ProcedureBase>> procedures, std::string name = "Procedure");
  ProcedureOwner(const ProcedureOwner&) = delete;
  ProcedureOwner& operator=(const ProcedureOwner&) = delete;
  ~ProcedureOwner();

  const std::string& Name() const { return m_Name; }
  /// Runs every OnInit in order, then enters the entrance procedure. Throws when it is not one of them.
  void Start(const ProcedureBase* entrance);
  /// Adds `elapseSeconds` to the time in the current procedure and calls its OnUpdate.
  void Update(float elapseSeconds, float realElapseSeconds);
  /// Leaves the current procedure (isShutdown = true) and destroys every procedure. Idempotent.
  void Shutdown();

  bool IsRunning() const { return m_Current != nullptr; }
  bool IsDestroyed() const { return m_Destroyed; }
  ProcedureBase* CurrentState() const { return m_Current; }
  /// Game seconds since the current procedure was entered.
  float CurrentStateTime() const { return m_CurrentTime; }
  /// Readable name of a procedure (its registered name, or its C++ type).
  std::string StateName(const ProcedureBase* state) const;

  template <typename T>
  T* GetState() const {
    return dynamic_cast<T*>(Find(typeid(T)));
  }
  template <typename T>
  bool HasState() const {
    return GetState<T>() != nullptr;
  }
  ProcedureBase* GetState(std::type_index type) const { return Find(type); }
  std::vector<ProcedureBase*> GetAllStates() const;

  /// Leaves the current procedure and enters T at once (T may be the current one: it is re-entered).
  /// Throws when T is not one of the machine's procedures, or during a leave hook.
  template <typename T>
  void ChangeState() {
    ChangeState(std::type_index(typeid(T)));
  }
  void ChangeState(std::type_index type);

  // Procedure data. Enums are kept as int and string literals as std::string, so the reader's type
  // matches what was meant.
  template <typename T>
  void SetData(const std::string& name, T value) {
    if constexpr (std::is_enum_v<T>) m_Data[name] = static_cast<int>(value);
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
      m_Data[name] = value ? std::string(value) : std::string();
    else m_Data[name] = std::move(value);
  }
  /// Throws engine::KeyNotFoundException when missing, engine::InvalidCastException for another type.
  template <typename T>
  T GetData(const std::string& name) const {
    auto it = m_Data.find(name);
    if (it == m_Data.end()) throw engine::KeyNotFoundException(MissingDataMessage(name));
    return Cast<T>(name, it->second);
  }
  /// The value, or `defaultValue` when missing or of another type.
  template <typename T>
  T GetData(const std::string& name, T defaultValue) const {
    auto it = m_Data.find(name);
    if (it == m_Data.end()) return defaultValue;
    using Stored = std::conditional_t<std::is_enum_v<T>, int, T>;
    const Stored* v = std::any_cast<Stored>(&it->second);
    return v ? static_cast<T>(*v) : defaultValue;
  }
  bool HasData(const std::string& name) const { return m_Data.count(name) > 0; }
  bool RemoveData(const std::string& name) { return m_Data.erase(name) > 0; }

  /// Registered names for procedures made from content (used in logs).
  void SetStateName(const ProcedureBase* state, std::string name);

 private:
  ProcedureBase* Find(std::type_index type) const;
  std::string MissingDataMessage(const std::string& name) const;
  std::string WrongDataMessage(const std::string& name, const std::any& value, const char* wanted) const;
  template <typename T>
  T Cast(const std::string& name, const std::any& value) const {
    using Stored = std::conditional_t<std::is_enum_v<T>, int, T>;
    if (const Stored* v = std::any_cast<Stored>(&value)) return static_cast<T>(*v);
    throw engine::InvalidCastException(WrongDataMessage(name, value, typeid(Stored).name()));
  }

  std::string m_Name;
  std::vector<std::unique_ptr<ProcedureBase>> m_States;
  std::map<const ProcedureBase*, std::string> m_StateNames;
  std::map<std::string, std::any> m_Data;
  ProcedureBase* m_Current = nullptr;
  float m_CurrentTime = 0.0f;
  bool m_Started = false;
  bool m_Leaving = false;
  bool m_Destroyed = false;
};

}  // namespace framework
