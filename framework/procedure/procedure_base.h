#pragma once
// Base of every procedure: one state of the procedure machine. The machine calls the hooks:
// OnInit once for every procedure when the machine is created, then OnEnter / OnUpdate / OnLeave while
// the procedure is current, and OnDestroy for every procedure when the machine shuts down.
#include <typeindex>

namespace framework {

class ProcedureOwner;

class ProcedureBase {
 public:
  ProcedureBase() = default;
  ProcedureBase(const ProcedureBase&) = delete;
  ProcedureBase& operator=(const ProcedureBase&) = delete;
  virtual ~ProcedureBase() = default;

  virtual void OnInit(ProcedureOwner& /*procedureOwner*/) {}
  virtual void OnEnter(ProcedureOwner& /*procedureOwner*/) {}
  /// elapseSeconds: game time of the frame (scaled by the game speed); realElapseSeconds: real time.
  virtual void OnUpdate(ProcedureOwner& /*procedureOwner*/, float /*elapseSeconds*/, float /*realElapseSeconds*/) {}
  /// isShutdown: the machine is going away (no next procedure is entered).
  virtual void OnLeave(ProcedureOwner& /*procedureOwner*/, bool /*isShutdown*/) {}
  virtual void OnDestroy(ProcedureOwner& /*procedureOwner*/) {}

 protected:
  /// Leaves this procedure and enters T at once.
  template <typename T>
  void ChangeState(ProcedureOwner& procedureOwner);
};

}  // namespace framework

#include "framework/procedure/procedure_owner.h"

template <typename T>
void framework::ProcedureBase::ChangeState(ProcedureOwner& procedureOwner) {
  procedureOwner.template ChangeState<T>();
}
