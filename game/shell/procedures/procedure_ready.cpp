/*
 * Runs the screen between runs: it places the chosen car, plays the camera move, shows the pending
 * dialogs one after another and then lets the player launch. The first entry goes from camera move
 * to menu form to NotificationSequence, while later entries start the sequence directly and let it
 * wait for the camera. The node CanShowCarUnlock is the shared gate: it is cleared when a dialog
 * opens or a later camera move starts, and the sequence resumes once it is true again. StartGame
 * only records the launch; OnUpdate makes the change to ProcedureMain.
 */
#include "framework/procedure/procedure_registry.h"
#include "game/data/data_table_extension.h"
#include "game/shell/procedures/procedure_ready.h"

#include <algorithm>
#include <atomic>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "framework/datanode/data_node_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/entity/entity_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/data/sound_extension.h"
#include "game/formula/calculator_utility.h"
#include "game/native/sdk_component.h"
#include "game/run/entity.h"
#include "game/run/entity_extension.h"
#include "game/run/game_events.h"
#include "game/shell/constant.h"
#include "game/shell/date_time.h"
#include "game/shell/game_entry.h"
#include "game/shell/offline_earnings.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;
using S = Constant::Setting;

namespace {
// Played by BeReadyToLaunch and stopped by StartGame, or left out if no sound could be started.
constexpr int kWaitingSoundId = 10009;
constexpr int kReturnSoundId = 10008;

engine::World& CurrentWorld() { return *engine::World::Current(); }

// Giving the free heap pages back takes 6 ms after a run (a walk of every free block and a system
// call for each run of free pages), so a thread does it. One trim at a time; the last is waited
// for when the program ends.
void TrimHeapInBackground() {
#if defined(__GLIBC__)
  struct Trimmer {
    std::thread thread;
    std::atomic<bool> busy{false};
    // Destroying a thread that is still joinable ends the program, so the static object joins it
    // first.
    ~Trimmer() {
      if (thread.joinable()) thread.join();
    }
  };
  static Trimmer trimmer;
  // exchange sets the flag and returns its old value in one step, so a call made during a trim
  // gives up instead of starting a second one.
  if (trimmer.busy.exchange(true)) return;
  // A finished thread stays joinable until it is joined, and assigning over a joinable std::thread
  // terminates the program. The wait is short, since busy was already false.
  if (trimmer.thread.joinable()) trimmer.thread.join();
  trimmer.thread = std::thread([] {
    malloc_trim(0);
    trimmer.busy = false;
  });
#endif
}
// These two helpers dereference without a check, so they suit only the time when the components
// exist; OnDestroy tests the setting pointer itself instead.
framework::DataNodeComponent& Nodes() { return *GameEntry::DataNode(); }
framework::SettingComponent& Settings() { return *GameEntry::Setting(); }
}  // namespace

void ProcedureReady::OnInit(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnInit(procedureOwner);
  auto* ev = GameEntry::Event();
  ev->Subscribe(framework::OpenUIFormSuccessEventArgs::EventId, this, &ProcedureReady::OnOpenUIFormSuccess);
  ev->Subscribe(framework::ShowEntityFailureEventArgs::EventId, this, &ProcedureReady::OnShowEntityFailure);
  ev->Subscribe(framework::ShowEntitySuccessEventArgs::EventId, this, &ProcedureReady::OnShowEntitySuccess);
  ev->Subscribe(AnimationFrameEvnetArgs::EventId, this, &ProcedureReady::OnAnimationFrameEvnet);

  // Makes the next OnEnter take the first-time branch, which opens the menu form; later entries
  // reuse that form.
  initUI = true;
  startMain = false;
  canStart = false;
  // -1000 means that no guide has been opened, and OnLeave tests for it.
  guideDialogId = -1000;
  oldFreeIndex = 0;

  Nodes().SetInt(S::GuideDialogId, -100);
  Nodes().SetInt(S::GuideId, -100);
  Nodes().SetInt(S::LevelUptime, 0);
  Nodes().SetInt(S::LevelUptimes, 0);
  Nodes().SetInt(S::LevelUpCount, 0);
  Nodes().SetInt(S::Trebletimes, 0);
  Nodes().SetBool(S::FreeUpgrade, false);
  Nodes().SetBool(S::NeedOffLine, false);
  Nodes().SetInt(S::GameTimes, 0);

  // The value 1 marks a car as owned, so the default car is never offered by CarsToUnlock.
  Settings().SetInt(S::CarId(S::UserCarIdDefault), 1);
  // The node must be worked out before the setting is written: on the very first start the setting
  // is missing, so the node becomes true, and on later starts it is false.
  Nodes().SetBool(S::FirstGameNode, !Settings().GetBool(S::FirstGame, false));
  Settings().SetBool(S::FirstGame, true);
}

void ProcedureReady::OnEnter(ProcedureOwner& procedureOwner) {
  framework::ProcedureBase::OnEnter(procedureOwner);
  // Between runs: the pages the allocator kept after loading and the driver's shader builds go
  // back to the system.
  TrimHeapInBackground();
  // The end of the previous camera move switched this animator off, so it has to be on again
  // before a state is played.
  SetCameraAnimatorEnabled(true);
  // Launching stays locked until the notification sequence reaches BeReadyToLaunch.
  canStart = false;
  if (initUI) {
    initUI = false;
    if (Settings().GetString(S::TaskChangeTime) != TodayShortDate()) DrawDailyTasks();
    PlayCameraState("FirstMove");
  } else {
    PlayCameraState("MoveCamera");
    // Closes the gate before the sequence starts, so that its first wait lasts until the event
    // "CameraMoveEnd" opens it.
    Nodes().SetBool(S::CanShowCarUnlock, false);
    GameEntry::Entity()->StartRoutine(NotificationSequence());
    SoundExtension::PlaySound(GameEntry::Sound(), kReturnSoundId, nullptr, {});
    if (m_MenuForm) m_MenuForm->Flush();
  }
  PlaceCar();
  SetArrowAnimatorEnabled(true);
  startMain = false;
}

// Draws one task for each of the slots 1 to 3 from the rows whose Level equals the slot, and
// clears the progress settings. The date is stored at the end, so a second start on the same day
// keeps the drawn tasks. A slot without rows keeps the task it had.
void ProcedureReady::DrawDailyTasks() {
  const auto* table = GameEntry::DataTable()->GetDataTable<DRChallenge>();
  engine::Random& random = CurrentWorld().GetRandom();
  for (int slot = 1; slot <= 3; ++slot) {
    std::vector<const DRChallenge*> rows;
    if (table) rows = table->GetDataRows([slot](const DRChallenge& r) { return r.Level() == slot; });
    if (rows.empty()) {
      Log::Warning("No task can be drawn for slot {0}: the Challenge table has no row of that level.", slot);
      continue;
    }
    // The upper bound has to be exclusive for the index to stay valid: with four rows the index is
    // 0 to 3.
    const DRChallenge* pick = rows[static_cast<size_t>(random.Range(0, static_cast<int>(rows.size())))];
    Settings().SetInt(S::Task(slot), pick->Id());
  }
  for (int n = 1; n <= 5; ++n) {
    Settings().SetInt(S::TaskFinishType(n), 0);
    Settings().SetInt(S::FinishTask(n), 0);
  }
  Settings().SetString(S::TaskChangeTime, TodayShortDate());
  Settings().Save();
}

// Shows the car named by the settings and remembers its entity id and type for CarOnItsWay and
// ChangeCar. An unknown car falls back to the default one; if that has no row either, nothing is
// shown.
void ProcedureReady::PlaceCar() {
  myCar = nullptr;  // the car shown before, if any, was hidden by a run or by ChangeCar
  int carId = Settings().GetInt(S::UserCarId, S::UserCarIdDefault);
  const DRCar* row = DataTableExtension::FindRow<DRCar>(carId);
  if (!row) {
    Log::Error("The chosen car '{0}' has no row in the Car table; the first car is placed instead.", carId);
    carId = S::UserCarIdDefault;
    row = DataTableExtension::FindRow<DRCar>(carId);
    if (!row) return;
  }
  // The levels below are changed for this placement only, so they are set on a copy and the
  // table's row keeps its values.
  auto copy = std::make_shared<DRCar>(row->Clone());
  if (copy->Skill() == static_cast<int>(CarSkill::ShuffleCapability)) {
    engine::Random& random = CurrentWorld().GetRandom();
    copy->SetStrLevel(random.Range(1, 6));
    copy->SetSpeLevel(random.Range(1, 6));
    copy->SetBouLevel(random.Range(1, 6));
  }
  auto data = std::make_shared<CarData>(EntityExtension::GenerateSerialId(GameEntry::Entity()), carId, copy);
  data->SetPosition(GameEntry::Config()->DefCarPosition());
  // The ids are stored before the car is asked for, so the car can be recognised while it is still
  // loading.
  m_PlacedCarEntityId = data->Id();
  m_PlacedCarTypeId = carId;
  EntityExtension::ShowCar(GameEntry::Entity(), data);
}

// True from the request until myCar is the placed car. An entity that is loaded but not yet
// reported to OnShowEntitySuccess still counts as on its way, while a failed one is neither
// loading nor present and does not hold up the launch.
bool ProcedureReady::CarOnItsWay() const {
  auto* entities = GameEntry::Entity();
  if (!entities || m_PlacedCarEntityId == 0) return false;
  if (entities->IsLoadingEntity(m_PlacedCarEntityId)) return true;
  // The ids are compared because OnShowEntitySuccess takes any car, which need not be the one
  // placed last.
  bool known = myCar && myCar->GetEntity() && myCar->GetEntity()->Id() == m_PlacedCarEntityId;
  return entities->HasEntity(m_PlacedCarEntityId) && !known;
}

void ProcedureReady::OnAnimationFrameEvnet(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const AnimationFrameEvnetArgs&>(e);
  if (ne.eventName() == "CameraMoveEnd") {
    Nodes().SetBool(S::CanShowCarUnlock, true);
    // The move is over, so the animator is switched off until OnEnter needs it again.
    SetCameraAnimatorEnabled(false);
  } else if (ne.eventName() == "FirstCameraMoveEnd") {
    Nodes().SetBool(S::CanShowCarUnlock, true);
    // Passing this as user data lets OnOpenUIFormSuccess pick out its own menu form among the
    // other forms that open.
    UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::MenuForm, std::any(this));
    SetCameraAnimatorEnabled(false);
  }
}

void ProcedureReady::OnOpenUIFormSuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::OpenUIFormSuccessEventArgs&>(e);
  auto* self = std::any_cast<ProcedureReady*>(&ne.UserData());
  if (!self || *self != this) return;
  m_MenuForm = dynamic_cast<Quellar::MenuForm*>(ne.GetUIForm()->Logic());
  Nodes().SetBool(S::CanShowCarUnlock, true);
  // On the first entry the sequence starts here rather than in OnEnter, because its steps use
  // m_MenuForm.
  GameEntry::Entity()->StartRoutine(NotificationSequence());
}

void ProcedureReady::OnShowEntitySuccess(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::ShowEntitySuccessEventArgs&>(e);
  if (auto* car = AsCar(ne)) myCar = car;
}

void ProcedureReady::OnShowEntityFailure(engine::Component*, const framework::GameEventArgs& e) {
  const auto& ne = static_cast<const framework::ShowEntityFailureEventArgs&>(e);
  Log::Error("Show entity failure with error message '{0}'.", ne.ErrorMessage());
}

// A coroutine that shows the pending dialogs one at a time. A step that opens a dialog closes the
// gate and waits for it to open again; a step with nothing to show goes straight on. The order
// matters, since launching is enabled only by the last step.
engine::Routine ProcedureReady::NotificationSequence() {
  auto idle = [] { return GameEntry::DataNode()->GetBool(S::CanShowCarUnlock, false); };
  co_await engine::WaitUntil{idle};

  // 1. Daily login, at most five times and only after the upgrade guide.
  if (OpenDayLogin()) co_await engine::WaitUntil{idle};

  // 2. Cars unlocked by the best distance, in table order.
  for (const DRCar* row : CarsToUnlock()) {
    // Without this the wait below would pass at once and the dialogs of several cars would open
    // together.
    Nodes().SetBool(S::CanShowCarUnlock, false);
    UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::UnlockCarDialogFrom, std::any(row));
    co_await engine::WaitUntil{idle};
  }

  // 3. The garage after a level-up.
  if (Nodes().GetInt(S::LevelUpCount) > 1) {
    Nodes().SetBool(S::CanShowCarUnlock, false);
    UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::BuyForm, std::any(true));
    co_await engine::WaitUntil{idle};
  }

  // 4. The main form's buttons now work.
  Nodes().SetBool(S::CanShowBuy, true);

  // 5. Offline earnings.
  if (Nodes().GetBool(S::NeedOffLine) && !Settings().GetString(S::GameLastOutTime).empty() && OpenOfflineEarnings())
    co_await engine::WaitUntil{idle};
  // Cleared whether or not a dialog was shown, so the earnings are not considered again until the
  // node is set anew.
  Nodes().SetBool(S::NeedOffLine, false);

  // 6. Guides.
  OpenGuide();
  // 7. A free upgrade by reward video; 8. none offered without a video.
  OfferFreeUpgrade();
  // 9. Ready to launch.
  BeReadyToLaunch();
}

// Returns true only if a dialog was opened, which tells the caller to wait. The stored count is
// tested before it is raised: 4 still passes and becomes 5, and from then on the dialog stays
// away.
bool ProcedureReady::OpenDayLogin() {
  std::string today = TodayShortDate();
  if (Settings().GetString(S::DayLoginDate) == today || Settings().GetInt(S::DayLoginCount, 0) > 4 ||
      Settings().GetInt(S::Guide3, 0) == 0)
    return false;
  Settings().SetString(S::DayLoginDate, today);
  int count = Settings().GetInt(S::DayLoginCount, 0) + 1;
  Settings().SetInt(S::DayLoginCount, count);
  UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::DayLoginDialogFrom, std::any(count));
  Nodes().SetBool(S::CanShowCarUnlock, false);
  GameEntry::SDK()->OnEvent(AnalyticsEvent::DayLoginOpen);
  GameEntry::SDK()->OnEvent(AnalyticsEvent::DayLoginCount, std::to_string(count));
  return true;
}

std::vector<const DRCar*> ProcedureReady::CarsToUnlock() {
  const auto* cars = GameEntry::DataTable()->GetDataTable<DRCar>();
  int best = Settings().GetInt(S::GameMAXDis, 0);
  std::vector<const DRCar*> unlocks;
  if (cars)
    unlocks = cars->GetDataRows([best](const DRCar& r) {
      // The comparison is strict: a car with Diamond() 500 is not listed at a best distance of 500
      // but is at 501. Cars already marked as owned are left out.
      return r.BuyType() == 2 && r.Diamond() < best && GameEntry::Setting()->GetInt(S::CarId(r.Id()), 0) != 1;
    });
  return unlocks;
}

// Opens the earnings dialog and returns true, or returns false without side effects if the stored
// time cannot be turned into minutes or yields no amount. The rate formula is evaluated only above
// MinimumMinutes; otherwise the rate is 0.
bool ProcedureReady::OpenOfflineEarnings() {
  auto minutes = OfflineEarnings::MinutesSince(Settings().GetString(S::GameLastOutTime));
  float perMinute = minutes && *minutes > OfflineEarnings::MinimumMinutes
                        ? CalculatorUtility::CalculatorOr("offLineCalculator",
                                                          GameEntry::Config()->OffLineCalculator(), 0.0f)
                        : 0.0f;
  auto amount = minutes ? OfflineEarnings::Amount(*minutes, perMinute) : std::nullopt;
  if (!amount) return false;
  UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::GetMoneyDialogFrom,
                          std::any(GetMoneyDialogParams{2, *amount}));
  if (m_MenuForm) m_MenuForm->UpdataMoney(Settings().GetInt(S::GameMoney, 0), *amount, true);
  // Moving the stored time to now keeps the same stretch from being counted a second time.
  Settings().SetString(S::GameLastOutTime, NowDateTimeText());
  Settings().Save();
  Nodes().SetBool(S::CanShowCarUnlock, false);
  return true;
}

// Opens at most one guide per pass. The first comes up while Guide1 is 0; the third needs Guide1
// done, Guide3 still 0 and more money than the computed price, not just as much.
void ProcedureReady::OpenGuide() {
  float needMoney = static_cast<float>(
      CalculatorUtility::Price("forceMoneyCalculator", GameEntry::Config()->ForceMoneyCalculator()));
  if (Settings().GetInt(S::Guide1, 0) == 0) {
    // Kept in the member so that OnLeave can close it. The other guide's id goes to the node
    // GuideDialogId instead.
    if (auto id = UIExtension::OpenUIForm(GameEntry::UI(), 106, std::any(1))) guideDialogId = *id;
  } else if (Settings().GetInt(S::Guide3, 0) == 0 &&
             needMoney < static_cast<float>(Settings().GetInt(S::GameMoney, 0))) {
    auto id = UIExtension::OpenUIForm(GameEntry::UI(), 106, std::any(3));
    Nodes().SetInt(S::GuideDialogId, id.value_or(-100));
    Nodes().SetInt(S::GuideId, 3);
    // Marked as soon as it opens, so it comes up once; the same setting also lets OpenDayLogin
    // work from the next pass on.
    Settings().SetInt(S::Guide3, 1);
  }
}

void ProcedureReady::OfferFreeUpgrade() {
  int gameSeconds = static_cast<int>(CurrentWorld().GetTime().time);
  // Whole seconds with a strict limit: after an offer at 100, the next is due at 281, not at 280.
  if (gameSeconds - Nodes().GetInt(S::LevelUptime) > 180) Nodes().SetBool(S::FreeUpgrade, true);
  if (Nodes().GetInt(S::LevelUptimes) > 5) Nodes().SetBool(S::FreeUpgrade, true);
  Nodes().SetInt(S::LevelUptimes, 0);
  bool videoReady = GameEntry::SDK()->GetADStatus(ADType::RewardVideo);
  // Without a video the node FreeUpgrade stays set, so the offer is kept for a later pass.
  if (Nodes().GetBool(S::FreeUpgrade) && videoReady) {
    int index = CurrentWorld().GetRandom().Range(1, 5);
    // Replaces a repeat of the last index by another one: 1 becomes 3, 2 becomes 4, 3 becomes 1
    // and 4 becomes 2. The starting value 0 matches no draw, so the first one stands.
    if (index == oldFreeIndex) index = (oldFreeIndex + 1) % 4 + 1;
    oldFreeIndex = index;
    if (m_MenuForm) m_MenuForm->ShowFreeUpgrade(index);
    Nodes().SetBool(S::FreeUpgrade, false);
    Nodes().SetInt(S::LevelUptime, gameSeconds);
    Nodes().SetInt(S::LevelUptimes, 0);
  }
  if (!videoReady && m_MenuForm) m_MenuForm->CleanFreeUp();
}

void ProcedureReady::BeReadyToLaunch() {
  auto sound = SoundExtension::PlaySound(GameEntry::Sound(), kWaitingSoundId, nullptr, {});
  // The id alone cannot tell whether a sound is playing, since 0 merely fills in for a missing
  // one.
  hasSoundId = sound.has_value();
  soundId = sound.value_or(0);
  canStart = true;
}

// Records the launch; the change of state is left to OnUpdate, which has the procedure owner at
// hand. Presses before BeReadyToLaunch are ignored.
void ProcedureReady::StartGame(float /*ignored*/) {
  if (!canStart) return;
  startMain = true;
  engine::GameObject* arrow = CurrentWorld().Find("ArrowObj");
  // The angle is the arrow's z rotation with its sign turned, so 30 gives -30. Without an arrow it
  // is 0.
  chooseZXAngle = arrow ? -arrow->GetTransform().LocalEulerAngles().z : 0.0f;
  SetArrowAnimatorEnabled(false);
  if (hasSoundId) GameEntry::Sound()->StopSound(soundId);
  hasSoundId = false;
  Nodes().SetInt(S::LevelUptimes, Nodes().GetInt(S::LevelUptimes) + 1);
  Nodes().SetInt(S::GameTimes, Nodes().GetInt(S::GameTimes) + 1);
}

void ProcedureReady::OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
  framework::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
  if (!startMain) return;
  // A car chosen just before the press is still on its way: the run waits for it, so that it
  // drives the car the player sees.
  if (CarOnItsWay()) return;
  // ProcedureMain::OnEnter reads this value, so it must be stored before the change of state.
  procedureOwner.SetData<float>(Constant::ProcedureData::ChooseZXAngle, chooseZXAngle);
  ChangeState<ProcedureMain>(procedureOwner);
}

void ProcedureReady::OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) {
  Nodes().SetBool(S::CanShowBuy, false);
  // The player may have closed the guide already, so the form is looked up before it is closed.
  if (guideDialogId != -1000 && GameEntry::UI()->HasUIForm(guideDialogId)) GameEntry::UI()->CloseUIForm(guideDialogId);
  framework::ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

// Replaces the shown car by the one in the settings, so the new choice must be stored before the
// call. Choosing the car that is already placed does nothing.
void ProcedureReady::ChangeCar() {
  // The car placed last counts as shown from the moment it is asked for, so that a second choice
  // made while the first is still loading replaces it. A car hidden by a run is no longer shown.
  auto* entities = GameEntry::Entity();
  if (!entities || m_PlacedCarEntityId == 0) return;
  if (!entities->IsLoadingEntity(m_PlacedCarEntityId) && !entities->HasEntity(m_PlacedCarEntityId)) return;
  int chosen = Settings().GetInt(S::UserCarId, S::UserCarIdDefault);
  if (m_PlacedCarTypeId == chosen) return;
  entities->HideEntity(m_PlacedCarEntityId);
  PlaceCar();
}

// Stores the moment of leaving, from which OpenOfflineEarnings counts the minutes. The components
// are tested for null first.
void ProcedureReady::OnDestroy(ProcedureOwner& procedureOwner) {
  if (auto* ev = GameEntry::Event()) {
    ev->UnsubscribeAll(this);
  }
  if (auto* s = GameEntry::Setting()) {
    s->SetString(S::GameLastOutTime, NowDateTimeText());
    s->Save();
  }
  framework::ProcedureBase::OnDestroy(procedureOwner);
}

// The animator sits on the parent of the main camera, not on the camera itself. If any link is
// missing the call does nothing.
void ProcedureReady::SetCameraAnimatorEnabled(bool enabled) {
  engine::Camera* cam = engine::Camera::Main(CurrentWorld());
  engine::GameObject* parent = cam ? cam->GetGameObject()->Parent() : nullptr;
  if (auto* a = parent ? parent->GetComponent<engine::Animator>() : nullptr) a->SetEnabled(enabled);
}

void ProcedureReady::PlayCameraState(const char* state) {
  engine::Camera* cam = engine::Camera::Main(CurrentWorld());
  engine::GameObject* parent = cam ? cam->GetGameObject()->Parent() : nullptr;
  auto* a = parent ? parent->GetComponent<engine::Animator>() : nullptr;
  if (!a) {
    // Without a camera rig nothing would ever end the move: end it at once.
    Log::Warning("The main camera has no animated parent; the camera move '{0}' is skipped.", state);
    // The event name must fit the skipped move: "FirstMove" has to end with the event that opens
    // the menu form, other moves with the one that only opens the gate.
    auto ev = std::make_shared<AnimationFrameEvnetArgs>(std::string(state) == "FirstMove" ? "FirstCameraMoveEnd"
                                                                                            : "CameraMoveEnd");
    GameEntry::Event()->Fire(nullptr, ev);
    return;
  }
  a->Play(state, 0, 0.0f);
}

// The arrow swings while the player aims and is stopped by StartGame; a scene without "ArrowObj"
// is accepted.
void ProcedureReady::SetArrowAnimatorEnabled(bool enabled) {
  engine::GameObject* arrow = CurrentWorld().Find("ArrowObj");
  if (auto* a = arrow ? arrow->GetComponent<engine::Animator>() : nullptr) a->SetEnabled(enabled);
}

}  // namespace Quellar
