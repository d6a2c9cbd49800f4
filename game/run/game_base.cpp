/*
 * Sets up a run, releases the car after a short wait, streams the road around it and puts things
 * back afterwards. Initialize takes the services, resets the run's state, subscribes, finds the
 * scene objects, holds the car and works out its launch velocity; RunCarWaitTime frees the car a
 * second later. That routine checks m_RunSerial through SameRun, so one left from an earlier run
 * ends without touching the new one. Shutdown has to work with the svc the run started with. A
 * CarLifeline on the car object clears the car pointers if the car is destroyed first.
 */
#include "game/run/game_base.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/culling_system.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_system.h"
#include "engine/vehicle/ground_material_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "framework/base/base_component.h"
#include "framework/datatable/data_table_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/scene/scene_component.h"
#include "framework/setting/setting_component.h"
#include "framework/sound/sound_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/asset_utility.h"
#include "game/data/config_component.h"
#include "game/data/data_rows.h"
#include "game/data/wallet.h"
#include "game/data/sound_extension.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/effects/glimo_radial_blur.h"
#include "game/formula/calculator_utility.h"
#include "game/native/sdk_component.h"
#include "game/run/camera_script.h"
#include "game/run/car.h"
#include "game/run/entity_extension.h"
#include "game/run/game_base_internal.h"
#include "game/run/game_events.h"
#include "game/run/prop.h"
#include "game/run/run_hud.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

using engine::Log;
using engine::Vector3;
using engine::Vector4;
using Keys = Constant::Setting;

namespace run_detail {

engine::World* W() { return engine::World::Current(); }

// Casting NaN or a float outside the int range is undefined behaviour, so NaN gives 0 and the rest
// is held at the limits. 2147483647.0f rounds up to 2147483648, the first value that no longer
// fits, so equality has to be caught too.
int TruncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

std::string VectorText(const Vector3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return buf;
}

engine::ParticleSystem* SceneParticle(const std::string& name) {
  engine::World* w = W();
  engine::GameObject* g = w ? w->FindIncludingInactive(name) : nullptr;
  return g ? g->GetComponent<engine::ParticleSystem>() : nullptr;
}

}  // namespace run_detail

using namespace run_detail;

// Tells the run controller when its car object goes away (the world closing, or the entity
// destroyed), so that a later shut-down does not touch it.
class GameBase::CarLifeline final : public engine::Component {
 public:
  GameBase* owner = nullptr;
  void OnDestroy() override {
    if (owner) owner->ForgetCar();
  }
};

// ---------------------------------------------------------------- rules

float GameBase::LaunchYaw(float indicatorAngle) {
  // An angle below -180 is the same direction read the long way round: -270 becomes 90, which
  // scales by 15/45 to a yaw of 30. An angle of -30 gives -10.
  float a = indicatorAngle < -180.0f ? indicatorAngle + 360.0f : indicatorAngle;
  return a * 15.0f / 45.0f;
}

bool GameBase::IsPerfectStart(float yaw, int skill) {
  // The limit of one degree is included and corresponds to 3 degrees on the indicator, after the
  // scaling in LaunchYaw.
  return std::fabs(yaw) <= 1.0f || skill == static_cast<int>(CarSkill::PerfectStart);
}

Vector3 GameBase::LaunchVelocity(float force, float pitch, float yaw) {
  // Forward of euler angles (-pitch, yaw, 0): launched `pitch` degrees up and `yaw` to the side.
  float p = pitch * engine::math::Deg2Rad;
  float y = yaw * engine::math::Deg2Rad;
  // Force 100 at pitch 30 and yaw 0 gives about (0, 50, 86.6); the vector's length equals the
  // force whatever the angles.
  return force * Vector3(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
}

Vector3 GameBase::KickVelocity(const Vector3& f) { return Vector3(std::min(f.x, 130.0f), std::min(f.y, 250.0f), f.z); }

Vector4 GameBase::OilGaugeColor(float r) {
  // A ratio of 1 gives pure green. At 0.6 both formulas meet at about (1, 0.82, 0), so the colour
  // does not jump between them; below that red stays full and green fades, to about 0.41 at a
  // ratio of 0.4.
  if (r > 0.6f) return Vector4((1.0f - r) / 0.4f, 1.0f - (1.0f - r) * 0.1764706f / 0.4f, 0.0f, 1.0f);
  return Vector4(1.0f, 0.8235294f - (0.6f - r) * 0.8235294f / 0.4f, 0.0f, 1.0f);
}

// Whole thousands are compared and must differ by exactly 1: 2003 after 1998.7 gives 2 - 1 and
// counts, 2003 after 2001.5 gives 0 and does not.
bool GameBase::MilestoneReached(int distance, float oldZ) { return distance / 1000 - TruncToInt(oldZ) / 1000 == 1; }

Vector3 GameBase::BoostPush(const Vector3& forward, float force, bool onlyZ) {
  Vector3 k = forward * force;
  if (onlyZ) k = Vector3(0.0f, 0.0f, k.z);
  if (k.x > 100.0f) k.x = 100.0f;
  return k;
}

// Returns the full amount to pay, not just the extra. The 1.3 case drops the fraction: 1000
// becomes 1300, but 15 becomes 19.
int GameBase::ApplyMoneySkill(int money, int skill) {
  switch (static_cast<CarSkill>(skill)) {
    case CarSkill::DoubleBonus:
      return Wallet::Add(money, money);
    case CarSkill::ExtraBonus:
      return TruncToInt(static_cast<float>(money) * 1.3f);
    case CarSkill::CrashToGetExtraBonus:
      return Wallet::Add(money, 5000);
    default:
      return money;
  }
}

// ---------------------------------------------------------------- helpers

GameBase::GameBase() { smooth = 5; }

GameBase::~GameBase() {
  // The lifeline sits on the car object and can outlive this controller; its OnDestroy would then
  // call ForgetCar on a dead owner.
  if (m_Lifeline) m_Lifeline->owner = nullptr;
}

// Only drops the pointers and calls nothing through them, because it runs while the car object is
// being destroyed.
void GameBase::ForgetCar() {
  m_Lifeline = nullptr;
  myCar = nullptr;
  vehicleController = nullptr;
  cachedRigidbody = nullptr;
  dialogShowed = true;
}

RunHud* GameBase::Hud() {
  if (m_HudOverride) return m_HudOverride;
  return menuForm ? m_MenuHud.get() : nullptr;
}

int GameBase::CarSkillValue() const {
  if (!myCar || !myCar->CarData() || !myCar->CarData()->DRCar()) return 0;
  return myCar->CarData()->DRCar()->Skill();
}

std::string GameBase::CarName() const {
  if (!myCar || !myCar->CarData() || !myCar->CarData()->DRCar()) return {};
  return myCar->CarData()->DRCar()->CarName();
}

engine::GameObject* GameBase::MainCameraObject() const {
  if (mainCamera) return mainCamera->GetGameObject();
  engine::World* w = W();
  engine::Camera* c = w ? engine::Camera::Main(*w) : nullptr;
  return c ? c->GetGameObject() : nullptr;
}

void GameBase::SetRadialBlur(bool enabled) {
  engine::World* w = W();
  engine::Camera* main = w ? engine::Camera::Main(*w) : nullptr;
  engine::GameObject* cam = main ? main->GetGameObject() : nullptr;
  if (auto* blur = cam ? cam->GetComponent<GlimoRadialBlur>() : nullptr) blur->SetEnabled(enabled);
}

void GameBase::ShowParticle(const std::string& name) {
  if (!myCar) return;
  engine::GameObject* g = myCar->GetGameObject()->FindChild("Particles/" + name);
  if (auto* ps = g ? g->GetComponent<engine::ParticleSystem>() : nullptr) ps->Play();
  else Log::Warning("The car has no particle system 'Particles/{0}'.", name);
}

void GameBase::HideParticle(const std::string& name) {
  if (!myCar) return;
  engine::GameObject* g = myCar->GetGameObject()->FindChild("Particles/" + name);
  if (auto* ps = g ? g->GetComponent<engine::ParticleSystem>() : nullptr) ps->Stop();
}

void GameBase::PlaySceneParticle(const std::string& name, const Vector3& position, bool underParticleRoot) {
  engine::ParticleSystem* ps = SceneParticle(name);
  if (!ps) {
    Log::Warning("The scene has no particle system '{0}'.", name);
    return;
  }
  engine::GameObject* g = ps->GetGameObject();
  // The parent is changed before the position is set, so the effect ends up at that position under
  // its new parent. W() is not null here, since SceneParticle found the system through it.
  if (underParticleRoot)
    if (engine::GameObject* root = W()->FindIncludingInactive("ParticleSystem")) g->SetParent(root);
  g->SetActive(true);
  g->GetTransform().SetPosition(position);
  ps->Play();
}

void GameBase::MoneyParticleAt(const Vector3& position) { PlaySceneParticle("MoneyParticleSystem", position, true); }

void GameBase::MoveAway(engine::GameObject* object) {
  if (!object) return;
  // The exact height kFarAway is also the mark by which PutRoadBack recognises a moved prop, so
  // both must use the same value.
  object->GetTransform().SetPosition(Vector3(kFarAway, kFarAway, kFarAway));
  // Out of sight until the end of the run, and switched off so that it costs no frame time there.
  object->SetActive(false);
}

std::optional<int> GameBase::PlaySound(int soundId) { return SoundExtension::PlaySound(svc.sound, soundId); }

void GameBase::SaveSettings() { svc.setting->Save(); }

int GameBase::SettingInt(const std::string& key, int fallback) const { return svc.setting->GetInt(key, fallback); }

void GameBase::SetSettingInt(const std::string& key, int value) { svc.setting->SetInt(key, value); }

void GameBase::AddMoney(int gold, int bonusSource) {
  int total = Wallet(*svc.setting).AddMoney(gold);
  // With a source of 0 or less the SDK is not told; the wallet and the HUD still get the gain.
  if (bonusSource > 0) svc.sdk->Bonus(gold, bonusSource);
  if (RunHud* hud = Hud()) {
    hud->UpdataMoney(total, gold, true);
    hud->PlayGoldAnimator(gold);
  }
}

void GameBase::StartRoutine(engine::Routine routine, bool isMapRoutine) {
  engine::RoutineId id = svc.base->StartRoutine(std::move(routine));
  // Only the map routine's id is kept, for Shutdown to stop it; RunCarWaitTime relies on SameRun
  // instead.
  if (isMapRoutine) m_MapRoutineId = id;
}

bool GameBase::SameRun(int serial) const {
  // A routine started in run 3 that wakes after the next Initialize compares 3 with 4 and stops;
  // after Shutdown it stops because m_Subscribed is false. myCar is tested before anything is
  // called on it, since ForgetCar sets it to null when the car object is destroyed.
  return serial == m_RunSerial && m_Subscribed && myCar && !myCar->IsDestroyed() && myCar->GetGameObject() &&
         !myCar->GetGameObject()->IsDestroyed();
}

engine::Routine GameBase::NowXindexSet() {
  // Without a car the pass starts at the origin, where nothing needs recycling.
  return m_Ground.Recycle(myCar ? myCar->GetTransform().Position() : Vector3(0.0f), nowXIndexSetting);
}

// ---------------------------------------------------------------- set-up

void GameBase::Initialize(float angle, Entity* car) {
  // Counted up before anything can fail, so a routine still waiting from an earlier run is cut off
  // even when this set-up is cancelled.
  ++m_RunSerial;
  if (!LookUpServices()) {
    CancelRun();
    return;
  }
  ResetRunState();
  ConfigComponent& config = *svc.config;
  PreloadLevelGround(config.LoopMapSize());
  Subscribe();
  FindSceneObjects();

  chooseZXAngle = LaunchYaw(angle);
  menuForm = nullptr;
  menuForm = dynamic_cast<MenuForm*>(UIExtension::GetUIForm(svc.ui, UIFormId::MenuForm));
  m_MenuHud = menuForm ? RunHud::ForMenuForm(menuForm) : nullptr;
  oilTime = allOilTime = CalculatorUtility::CalculatorOr("oilCalculator", config.OilCalculator(), kFallbackOilTime);

  myCar = dynamic_cast<Car*>(car);
  // Also reached when the entity passed in is not a Car. The subscriptions already made stay until
  // Shutdown or the next set-up removes them.
  if (!myCar) {
    Log::Error("The run has no car: nothing to launch.");
    CancelRun();
    return;
  }
  HoldCar();
  PrepareLaunch(config);
}

void GameBase::CancelRun() {
  myCar = nullptr;
  vehicleController = nullptr;
  cachedRigidbody = nullptr;
  dialogShowed = true;
}

bool GameBase::LookUpServices() {
  const RunServices found = RunServices::FromGameEntry();
  const std::string missing = found.Missing();
  if (missing.empty()) {
    // svc is replaced only when nothing is missing, so the Shutdown below still works on the
    // earlier run's services.
    svc = found;
    return true;
  }
  Log::Error("The run can not start: the game has no {0} service.", missing);
  // A run still set up from before goes with the services it started with.
  if (m_Subscribed) Shutdown();
  svc = RunServices{};
  return false;
}

// The controller can be set up again, so per-run counters and flags have to go back to their start
// values here. The oil times, launch values, car and HUD are set by the later steps of Initialize
// instead.
void GameBase::ResetRunState() {
  hitCarCount = 0;
  speedUpCount = 0;
  nowXIndexSetting = false;
  m_EndShown = false;
  m_RewardOpened = false;
  m_NewRecord = false;
  m_RunReward = 0;
  m_EndWait = 0.0f;
  m_LandingHeard = false;
  m_FlewAfterKick = false;
  guideDialogId = -1000;
  endTime = 0;
  userUpSpeedTimes = 0;
  addFocre = false;
  m_GameOver = false;
  carRunState = CarRunState::Acceleration;
  nowDir = 0;
  smooth = 30;
  dialogShowed = false;
  m_CountsDistance = false;
  gameTime = 0;
  isPerfect = false;
  addDiamondTime = addDiamondNum = 0;
  propUpSpeedTime = 0;
  steerInputVelocity = 0;
  propList.clear();
}

void GameBase::PreloadLevelGround(int loopMapSize) {
  m_Ground.EnsureSize(loopMapSize);
  // Ground scenes for the player's level; the rest load on demand while the run goes on.
  framework::SceneComponent& scenes = *svc.scene;
  int levelId = SettingInt(Keys::GameLevel, Keys::GameLevelDefault) + 1;
  const auto* levels = svc.dataTable->GetDataTable<DRLevel>();
  const DRLevel* row = levels ? levels->GetDataRow(levelId) : nullptr;
  if (!row) {
    Log::Warning("Level DataTable not found id = {0}.", levelId);
    return;
  }
  // One scene for each full 500 of Exp, at most loopMapSize: Exp 2700 gives 5, or 3 with a loop of
  // 3. Below 500 nothing is preloaded here and the start is left to LoadGroundAhead.
  int n = std::min(loopMapSize, row->Exp() / 500);
  for (int i = 1; i <= n; ++i) {
    std::string asset = GroundStreamer::SceneAsset(i);
    if (!scenes.SceneIsLoaded(asset) && !scenes.SceneIsLoading(asset)) scenes.LoadScene(asset, loopMapSize, std::any(i));
  }
}

void GameBase::Subscribe() {
  framework::EventComponent& ev = *svc.event;
  if (m_Subscribed) ev.UnsubscribeAll(this);  // set up twice without a shut-down
  ev.Subscribe(framework::ShowEntitySuccessEventArgs::EventId, this, &GameBase::OnShowEntitySuccess);
  ev.Subscribe(framework::ShowEntityFailureEventArgs::EventId, this, &GameBase::OnShowEntityFailure);
  ev.Subscribe(UserUpSpeedEventArgs::EventId, this, &GameBase::OnUserUpSpeed);
  ev.Subscribe(GameOverEventArgs::EventId, this, &GameBase::OnGameOver);
  ev.Subscribe(PropEventArgs::EventId, this, &GameBase::OnEventProp);
  ev.Subscribe(AnimationFrameEvnetArgs::EventId, this, &GameBase::OnAnimationFrameEvnet);
  m_Subscribed = true;
}

void GameBase::FindSceneObjects() {
  engine::World* w = W();
  // Props wake when a camera sees them: culling runs headless too.
  if (w) engine::CullingSystem::Install(*w);
  engine::Camera* main = w ? engine::Camera::Main(*w) : nullptr;
  mainCamera = main ? main->GetGameObject()->GetComponent<CameraScript>() : nullptr;
  // A CameraScript found elsewhere in the world serves when the main camera has none; with
  // neither, the run goes on without a follow camera.
  if (!mainCamera && w) mainCamera = w->FindObjectOfType<CameraScript>();
  if (!mainCamera) Log::Error("The main camera has no CameraScript: the camera will not follow the car.");
  if (!m_FadeTexture) m_FadeTexture = engine::Texture::BuiltIn("black");

  clouds = w ? w->FindIncludingInactive("Clouds") : nullptr;
  engine::GameObject* lines = w ? w->FindIncludingInactive("Velocityline") : nullptr;
  velocityline = lines ? lines->GetComponent<engine::ParticleSystem>() : nullptr;
  walls = w ? w->FindGameObjectsWithTag("Wall") : std::vector<engine::GameObject*>{};
  roadBoxCollider = w ? w->FindIncludingInactive("RoadBoxCollider") : nullptr;
  wallParticleSystem = SceneParticle("AirWallParticleSystem");
  for (const char* name : {"Clouds", "Velocityline", "RoadBoxCollider", "AirWallParticleSystem", "SPMObj"})
    if (!w || !w->FindIncludingInactive(name)) Log::Warning("The scenes have no object '{0}'.", name);
}

void GameBase::HoldCar() {
  vehicleController = myCar->VehicleController();
  cachedRigidbody = myCar->CachedRigidbody();
  // Whatever the level preloads, the road past the start loads while the car is held.
  LoadGroundAhead(myCar->GetTransform().Position().z);
  // The earlier car's lifeline is let go first; otherwise the destruction of that car would clear
  // the pointers to this one.
  if (m_Lifeline) m_Lifeline->owner = nullptr;
  // A car object used for a second run may still carry its lifeline, which is then reused instead
  // of adding another.
  m_Lifeline = myCar->GetGameObject()->GetComponent<CarLifeline>();
  if (!m_Lifeline) m_Lifeline = myCar->GetGameObject()->AddComponent<CarLifeline>();
  m_Lifeline->owner = this;

  if (engine::World* w = W()) {
    // The drag is written in both cases, so the 0.1 of a car with the skill does not carry over to
    // a later car without it.
    if (auto* grounds = engine::GroundMaterialManager::Of(w))
      grounds->SetDrag("Sand", CarSkillValue() == static_cast<int>(CarSkill::NoDecelerationOnSand) ? 0.1f : 0.3f);
  }
  svc.sdk->OnEvent(40000, CarName());
}

void GameBase::PrepareLaunch(const ConfigComponent& config) {
  nowForce = CalculatorUtility::CalculatorOr("forceCalculator", config.ForceCalculator(), kFallbackForce);

  // While Guide1 is still 0 the car goes straight ahead whatever the indicator showed, and with
  // yaw 0 it also passes the perfect-start test below.
  if (SettingInt(Keys::Guide1, 0) == 0) {
    chooseZXAngle = 0;
    SetSettingInt(Keys::Guide1, 1);
  }

  // Settled before the velocity is computed, because it changes both inputs: a yaw of 0.8 becomes
  // 0 and a force of 200 becomes 220. With the perfect-start skill this happens at any angle.
  if (IsPerfectStart(chooseZXAngle, CarSkillValue())) {
    isPerfect = true;
    chooseZXAngle = 0;
    nowForce = nowForce * 1.1f;
    svc.sdk->OnEvent(41000, CarName());
    SetSettingInt(Keys::TaskFinishType(4), Wallet::Add(SettingInt(Keys::TaskFinishType(4), 0), 1));
    SaveSettings();
  }

  focre = LaunchVelocity(nowForce, config.DefZYAngle(), chooseZXAngle);
  dialogShowed = true;
  StartRoutine(RunCarWaitTime(1));
  if (vehicleController) vehicleController->SetEnabled(false);
  std::optional<int> sid = PlaySound(10010);
  // Kept apart from the id, because startSoundId is also set to 0 when no sound was started.
  hasStartSound = sid.has_value();
  startSoundId = sid.value_or(0);
}

engine::Routine GameBase::RunCarWaitTime(float time) {
  // Copied before the wait, because m_RunSerial may have moved on by the time the routine resumes.
  int serial = m_RunSerial;
  co_await engine::WaitForSeconds{time};
  if (!SameRun(serial)) co_return;
  // Still true for a start PrepareLaunch counted as perfect, since that set the yaw to 0. Only the
  // display, effect and sound follow here; the 1.1 force factor and the task count were applied
  // there and are not applied again.
  if (IsPerfectStart(chooseZXAngle, CarSkillValue())) {
    if (RunHud* hud = Hud()) hud->ShowPerfect();
    ShowParticle("PerfectParticle_new");
    isPerfect = true;
    chooseZXAngle = 0;
    PlaySound(10000);
  }
  if (vehicleController) {
    vehicleController->SetEnabled(false);
    vehicleController->SetThrottleInput(1);
  }
  engine::Tweens::DORotate(myCar->GetTransform(), Vector3(0, chooseZXAngle, 0), 1.0f, engine::RotateMode::Fast)
      .SetEase(engine::Ease::InQuad);
  // The air drag is set while the body is still kinematic; after the switch physics moves the car
  // that Car::HoldAtRest had fixed in place.
  if (cachedRigidbody) {
    cachedRigidbody->SetDrag(
        CalculatorUtility::CalculatorOr("dragAirCalculator", svc.config->DragAirCalculator(), 0.0f));
    cachedRigidbody->SetIsKinematic(false);
  }
  ShowParticle("AirParticle");
  showAirParticle = true;
  if (mainCamera) mainCamera->target = &myCar->GetTransform();
  dialogShowed = false;
}

// ---------------------------------------------------------------- tear-down

void GameBase::Shutdown() {
  if (vehicleController) vehicleController->SetEnabled(false);
  // A run that never started (no car, or a service missing at set-up) has nothing to give back.
  if (myCar && myCar->Available()) EntityExtension::HideEntity(svc.entity, myCar);
  propList.clear();
  if (m_MapRoutineId != 0) {
    // The stored id outlives a finished pass, so the routine is stopped only while the flag says
    // one is running.
    if (nowXIndexSetting) svc.base->StopRoutine(m_MapRoutineId);
    m_MapRoutineId = 0;
  }
  nowXIndexSetting = false;
  // While the world tears itself down its ground and props are going with it: nothing to put back.
  engine::World* w = W();
  if (w && !w->Closing()) PutRoadBack(*w);
  SetRadialBlur(false);
  // The six handlers of the set-up are all this controller subscribes.
  if (m_Subscribed) svc.event->UnsubscribeAll(this);
  m_Subscribed = false;
  dialogShowed = true;
  m_MenuHud.reset();
  menuForm = nullptr;
}

void GameBase::PutRoadBack(engine::World& w) {
  // The order matters: the ground is reset first, then the props that were moved away are switched
  // on, and then the props tagged MapObject are reset.
  m_Ground.Reset(w);
  m_Ground.KeepWindow(Vector3(0.0f), false);
  // The props moved away during the run come back on, to be put back in place with the others. Their
  // tile may have been recycled since (moved along or across the road, never up or down): the height
  // tells them.
  for (Prop* prop : w.FindObjectsOfType<Prop>(true)) {
    engine::GameObject* g = prop->GetGameObject();
    if (!g->ActiveSelf() && g->GetTransform().Position().y == kFarAway) g->SetActive(true);
  }
  for (engine::GameObject* g : w.FindGameObjectsWithTag("MapObject"))
    if (auto* prop = g->GetComponent<Prop>()) prop->Reset();
  // An exception leaving this function would end Shutdown before it turns the blur off and
  // unsubscribes, so it stops here.
  try {
    if (auto* grounds = engine::GroundMaterialManager::Of(&w)) grounds->CleanUp();
  } catch (...) {
  }
}

void GameBase::OnShowEntitySuccess(engine::Component*, const framework::GameEventArgs&) {}

void GameBase::OnShowEntityFailure(engine::Component*, const framework::GameEventArgs& e) {
  if (const auto* ne = dynamic_cast<const framework::ShowEntityFailureEventArgs*>(&e))
    Log::Warning("Show entity failure with error message '{0}'.", ne->ErrorMessage());
}

// ---------------------------------------------------------------- ground streaming

void GameBase::StreamGround(const Vector3& P) {
  if (roadBoxCollider) {
    // The collider follows the car sideways in whole tile columns and keeps its own height and z;
    // it is moved only when the column's position differs from its own.
    float R = static_cast<float>(GroundStreamer::LateralIndex(P.x)) * TileSize;
    Vector3 rp = roadBoxCollider->GetTransform().Position();
    if (rp.x != R) roadBoxCollider->GetTransform().SetPosition(Vector3(R, rp.y, rp.z));
  }
  // One pass at a time: no other starts while the flag is up, and the id is kept for Shutdown.
  if (!nowXIndexSetting) StartRoutine(NowXindexSet(), true);

  // Segments load on demand on the first lap; asking for the next one too keeps the road ahead of
  // the car loaded before the camera reaches its end.
  LoadGroundAhead(P.z);
}

void GameBase::LoadGroundAhead(float z) {
  if (engine::World* w = W()) m_Ground.LoadAhead(z, *svc.scene, *w);
}

}  // namespace Quellar
