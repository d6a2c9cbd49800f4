#pragma once
#include "framework/event/event_component.h"
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

/// No version is requested from a server: this only initialises the resources.
class ProcedureCheckVersion : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

 private:
  void OnResourceInitComplete(engine::Component* sender, const framework::GameEventArgs& e);
  bool m_ResourceInitComplete = false;
};

}  // namespace Quellar
