#pragma once
#include <map>
#include <memory>

#include "framework/event/event_component.h"
#include "game/run/game_base.h"
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

class Entity;

/// One run: drives the run controller until game over, then returns to the ready screen.
class ProcedureMain : public ProcedureBase {
 public:
  static constexpr float GameOverDelayedSeconds = 1.0f;

  bool UseNativeDialog() const override { return false; }
  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

  GameBase* CurrentGame() const { return m_CurrentGame; }
  /// This procedure when it is the current one, else null.
  static ProcedureMain* Current();
  /// The run under way: the current procedure's game, or null outside a run.
  static GameBase* CurrentRun();
  /// The controller of a mode (kept between runs), or null.
  GameBase* Game(GameMode mode) const {
    auto it = m_Games.find(mode);
    return it == m_Games.end() ? nullptr : it->second.get();
  }
  Entity* MyCar() const { return myCar; }

 private:
  void OnShowEntitySuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnLoadSceneSuccess(engine::Component* sender, const framework::GameEventArgs& e);

  std::map<GameMode, std::unique_ptr<GameBase>> m_Games;
  GameBase* m_CurrentGame = nullptr;
  float m_GotoMenuDelaySeconds = 0.0f;
  Entity* myCar = nullptr;  // the car entity's logic
};

}  // namespace Quellar
