/*
 * Starts the resource initialisation and waits for its completion event before moving on to
 * ProcedurePreload. The event handler only raises a flag, which OnUpdate polls; without the event
 * the procedure stays here.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/shell/procedures/procedure_check_version.h"

#include "engine/core/log.h"
#include "framework/resource/resource_component.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_preload.h"

namespace Quellar {

void ProcedureCheckVersion::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  // Cleared and subscribed before InitResources, so that a completion raised during that very call
  // is not lost or overwritten.
  m_ResourceInitComplete = false;
  GameEntry::Event()->Subscribe(framework::ResourceInitCompleteEventArgs::EventId, this,
                                &ProcedureCheckVersion::OnResourceInitComplete);
  GameEntry::Resource()->InitResources();
}

void ProcedureCheckVersion::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (!m_ResourceInitComplete) return;
  ChangeState<ProcedurePreload>(procedureOwner);
}

void ProcedureCheckVersion::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  GameEntry::Event()->UnsubscribeAll(this);
  framework::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureCheckVersion::OnResourceInitComplete(engine::Component*, const framework::GameEventArgs&) {
  // The change of state is left to OnUpdate, which has the procedure owner that ChangeState needs.
  m_ResourceInitComplete = true;
  engine::Log::Info("Init resource complete.");
}

}  // namespace Quellar
