#pragma once
#include <set>
#include <string>

#include "framework/event/event_component.h"
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

/// Loads the ground scenes, the segments the player's level reaches and the main scene, with the
/// loading bar, then plays the scene's music.
class ProcedureChangeScene : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return false; }
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

  int LoadNum() const { return loadNum; }
  int ChangeSceneComplete() const { return m_IsChangeSceneComplete; }

  /// Segments loaded for a level: min(loopMapSize, Exp of the next level / 500).
  static int SegmentCount(int loopMapSize, int nextLevelExp);

 private:
  void OnLoadSceneSuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnLoadSceneUpdate(engine::Component* sender, const framework::GameEventArgs& e);
  void OnLoadSceneFailure(engine::Component* sender, const framework::GameEventArgs& e);
  void ShowProgress(float progress);

  int m_IsChangeSceneComplete = 0;
  std::set<std::string> m_FinishedScenes;
  int m_BackgroundMusicId = 0;
  int loadNum = 0;
};

}  // namespace Quellar
