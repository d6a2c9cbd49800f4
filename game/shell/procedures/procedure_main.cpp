/*
 * Plays one run as a step of the procedure state machine. The controllers in m_Games are made once
 * in OnInit and kept between runs; OnEnter picks one by mode, OnUpdate drives it until it is over,
 * and OnLeave shuts it down. The event handlers stay subscribed from OnInit to OnDestroy, since
 * the car is shown while the ready screen is still current, and OnEnter needs myCar already set.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/shell/procedures/procedure_main.h"

#include "engine/core/world.h"
#include "framework/entity/entity_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/scene/scene_component.h"
#include "game/data/config_component.h"
#include "game/replay/run_recorder.h"
#include "game/run/entity.h"
#include "game/run/entity_extension.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"

namespace Quellar {

ProcedureMain* ProcedureMain::Current() {
  auto* procedures = GameEntry::Procedure();
  return procedures ? dynamic_cast<ProcedureMain*>(procedures->CurrentProcedure()) : nullptr;
}

GameBase* ProcedureMain::CurrentRun() {
  ProcedureMain* main = Current();
  return main ? main->CurrentGame() : nullptr;
}

void ProcedureMain::OnInit(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnInit(procedureOwner);
  m_Games[GameMode::Survival] = std::make_unique<SurvivalGame>();
  GameEntry::Event()->Subscribe(framework::ShowEntitySuccessEventArgs::EventId, this,
                                &ProcedureMain::OnShowEntitySuccess);
  GameEntry::Event()->Subscribe(framework::LoadSceneSuccessEventArgs::EventId, this,
                                &ProcedureMain::OnLoadSceneSuccess);
}

void ProcedureMain::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  m_GotoMenuDelaySeconds = 0.0f;
  auto mode = static_cast<GameMode>(procedureOwner.GetData<int>(Constant::ProcedureData::GameMode));
  auto it = m_Games.find(mode);
  // A mode without a controller leaves this null; OnUpdate then only counts the delay and returns
  // to the ready screen.
  m_CurrentGame = it == m_Games.end() ? nullptr : it->second.get();
  if (m_CurrentGame) {
    float angle = procedureOwner.GetData<float>(Constant::ProcedureData::ChooseZXAngle);
    RunRecorder* recorder = RunRecorder::Current();
    // The recorder is called on both sides of Initialize, so OnRunStart gets the controller before
    // this run has set it up.
    if (recorder) recorder->OnRunStart(*m_CurrentGame, angle);
    m_CurrentGame->Initialize(angle, myCar);
    if (recorder) recorder->OnRunInitialized(*m_CurrentGame);
  }
}

void ProcedureMain::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (m_CurrentGame && !m_CurrentGame->GameOver()) {
    m_CurrentGame->Update(elapseSeconds, realElapseSeconds);
    return;
  }
  // The frame that ends the run has already returned above, so counting starts on the next one. At
  // 0.25 s a frame, the fourth counted frame changes the state.
  m_GotoMenuDelaySeconds += elapseSeconds;
  if (m_GotoMenuDelaySeconds >= GameOverDelayedSeconds) ChangeState<ProcedureReady>(procedureOwner);
}

void ProcedureMain::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  if (m_CurrentGame) {
    if (RunRecorder* recorder = RunRecorder::Current()) recorder->OnRunLeave();
    m_CurrentGame->Shutdown();
    m_CurrentGame = nullptr;
  }
  framework::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

void ProcedureMain::OnDestroy(ProcedureOwner& procedureOwner) {
  if (auto* ev = GameEntry::Event()) {
    ev->UnsubscribeAll(this);
  }
  m_Games.clear();
  framework::ProcedureBase::OnDestroy(procedureOwner);
}

void ProcedureMain::OnShowEntitySuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::ShowEntitySuccessEventArgs&>(e);
  if (auto* car = AsCar(ne)) myCar = car;
}

void ProcedureMain::OnLoadSceneSuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::LoadSceneSuccessEventArgs&>(e);
  if (ne.SceneAssetName().find("Ground") == std::string::npos) return;
  // The pointer form of any_cast gives null for another type instead of throwing, so scenes loaded
  // with other user data are skipped.
  const int* k = std::any_cast<int>(&ne.UserData());
  if (!k || *k <= 0) return;
  engine::GameObject* ground = engine::World::Current()->Find("Ground" + std::to_string(*k));
  if (!ground) return;
  // Each controller has its own Ground(), so the object goes to all of them, whichever mode runs
  // next. With *k = 3 the object "Ground3" is registered under 3.
  for (auto& [mode, game] : m_Games) {
    game->Ground().EnsureSize(GameEntry::Config()->LoopMapSize());
    game->Ground().Register(*k, ground);
  }
}

}  // namespace Quellar
