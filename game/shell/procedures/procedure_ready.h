#pragma once
#include <any>
#include <vector>

#include "engine/core/routine.h"
#include "framework/event/event_component.h"
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

class Entity;
class MenuForm;
class DRCar;

/// The ready screen: places the chosen car, swings the angle indicator, runs the notification
/// sequence and hands a run over to the run procedure when the player presses.
class ProcedureReady : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return false; }
  void OnInit(ProcedureOwner& procedureOwner) override;
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;
  void OnDestroy(ProcedureOwner& procedureOwner) override;

  /// The main form's start press. The argument is ignored: the angle is read from the indicator.
  void StartGame(float chooseZXAngle);
  /// Another car was chosen or unlocked.
  void ChangeCar();

  bool CanStart() const { return canStart; }
  Entity* MyCar() const { return myCar; }
  Quellar::MenuForm* GetMenuForm() const { return m_MenuForm; }
  /// The daily draw of tasks (slot 1..3 from the Challenge rows of that level), counters reset.
  static void DrawDailyTasks();

 private:
  void PlaceCar();
  /// The car placed last is still loading, or shown without its news having reached the procedures.
  bool CarOnItsWay() const;
  engine::Routine NotificationSequence();
  // Its steps; the Open ones say whether they opened a dialog to wait for.
  bool OpenDayLogin();
  std::vector<const DRCar*> CarsToUnlock();
  bool OpenOfflineEarnings();
  void OpenGuide();
  void OfferFreeUpgrade();
  void BeReadyToLaunch();
  void SetCameraAnimatorEnabled(bool enabled);
  void PlayCameraState(const char* state);
  void SetArrowAnimatorEnabled(bool enabled);

  void OnOpenUIFormSuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnShowEntitySuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnShowEntityFailure(engine::Component* sender, const framework::GameEventArgs& e);
  void OnAnimationFrameEvnet(engine::Component* sender, const framework::GameEventArgs& e);

  static inline bool initUI = false;

 public:
  /// The first entry of a new world sets the ready screen's form up again.
  static void ResetForNewWorld() { initUI = false; }

 private:
  bool startMain = false;
  Quellar::MenuForm* m_MenuForm = nullptr;
  float chooseZXAngle = 0.0f;
  Entity* myCar = nullptr;  // the car entity's logic
  // The car placed last (shown or still loading): its entity serial id and car id.
  int m_PlacedCarEntityId = 0;
  int m_PlacedCarTypeId = 0;
  int guideDialogId = -1000;
  int soundId = 0;
  bool hasSoundId = false;
  bool canStart = false;
  int oldFreeIndex = 0;
};

}  // namespace Quellar
