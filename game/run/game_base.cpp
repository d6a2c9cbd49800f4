#include "game/run/game_base.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>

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

namespace {

constexpr int kGuideFormId = 106;
constexpr int kRewardFormId = 101;
// The thud of the first touch-down after the flight (Sound table).
constexpr int kLandingSound = 10006;
constexpr float kFarAway = -1000.0f;
// The road sign's clip opens the reward; if the layout never raises its frame event, the run
// opens it itself after this long rather than leaving the player on a finished run.
constexpr float kRewardFallbackSeconds = 4.0f;

engine::World* W() { return engine::World::Current(); }

// Formula texts come with the content: a bad one is logged and the run goes on with `fallback`.
// What a run uses when its launch-force or fuel formula can not be evaluated (logged): the shipped
// formulas' values at level 0, so the car still launches and the run still ends.
constexpr float kFallbackForce = 45.0f;
constexpr float kFallbackOilTime = 2.5f;

float Formula(const char* field, const std::string& text, float fallback) {
  try {
    return CalculatorUtility::Calculator(text);
  } catch (const std::exception& e) {
    Log::Error("Formula {0} '{1}' can not be evaluated: {2}", field, text, e.what());
    return fallback;
  }
}

float Formula(const char* field, const std::string& text, const std::vector<FormulaValue>& args, float fallback) {
  try {
    return CalculatorUtility::Calculator(text, args);
  } catch (const std::exception& e) {
    Log::Error("Formula {0} '{1}' can not be evaluated: {2}", field, text, e.what());
    return fallback;
  }
}

int SettingInt(const std::string& key, int fallback) {
  auto* s = GameEntry::Setting();
  return s ? s->GetInt(key, fallback) : fallback;
}

void SetSettingInt(const std::string& key, int value) {
  if (auto* s = GameEntry::Setting()) s->SetInt(key, value);
}

int TruncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

int PositiveMod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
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

std::string GroundSceneAsset(int k) { return AssetUtility::GetSceneAsset("Ground" + std::to_string(k)); }

bool SceneLoadedOrLoading(framework::SceneComponent* scenes, const std::string& asset) {
  return scenes->SceneIsLoaded(asset) || scenes->SceneIsLoading(asset);
}

// During a run only the ground tiles near the car are live: the segments left far behind (and any
// beyond the camera's reach ahead) are switched off, so a long session costs no more per frame than
// a short one. With `window` false every tile is switched back on (the end of the run).
constexpr float kGroundLiveBehind = 1000.0f;
constexpr float kGroundLiveAhead = 2500.0f;  // the camera's far plane, a tile and a margin

void KeepGroundWindow(const Vector3& P, bool window) {
  for (engine::GameObject* segment : GameBase::groundList()) {
    if (!segment || segment->IsDestroyed()) continue;
    for (engine::GameObject* tile : segment->Children()) {
      float z = tile->GetTransform().Position().z;
      bool live = !window || (z > P.z - kGroundLiveBehind && z < P.z + kGroundLiveAhead);
      if (tile->ActiveSelf() != live) tile->SetActive(live);
    }
  }
}

}  // namespace

// Tells the run controller when its car object goes away (the world closing, or the entity
// destroyed), so that a later shut-down does not touch it.
class GameBase::CarLifeline final : public engine::Component {
 public:
  GameBase* owner = nullptr;
  void OnDestroy() override {
    if (owner) owner->ForgetCar();
  }
};

// ---------------------------------------------------------------- statics

std::vector<engine::GameObject*>& GameBase::groundList() {
  static std::vector<engine::GameObject*> list;
  return list;
}

std::vector<int>& GameBase::nowXIndex() {
  static std::vector<int> list;
  return list;
}

std::vector<engine::GameObject*>& GameBase::mapGameObjects() {
  static std::vector<engine::GameObject*> list;
  return list;
}

std::shared_ptr<engine::Texture>& GameBase::cameraTexture() {
  static std::shared_ptr<engine::Texture> texture;
  return texture;
}

void GameBase::EnsureStaticTables(int loopMapSize) {
  if (loopMapSize < 0) loopMapSize = 0;
  if (static_cast<int>(groundList().size()) != loopMapSize) groundList().assign(static_cast<size_t>(loopMapSize), nullptr);
  if (static_cast<int>(nowXIndex().size()) != loopMapSize) nowXIndex().assign(static_cast<size_t>(loopMapSize), 0);
}

// ---------------------------------------------------------------- rules

float GameBase::LaunchYaw(float indicatorAngle) {
  float a = indicatorAngle < -180.0f ? indicatorAngle + 360.0f : indicatorAngle;
  return a * 15.0f / 45.0f;
}

bool GameBase::IsPerfectStart(float yaw, int skill) {
  return std::fabs(yaw) <= 1.0f || skill == static_cast<int>(CarSkill::PerfectStart);
}

Vector3 GameBase::LaunchVelocity(float force, float pitch, float yaw) {
  // Forward of euler angles (-pitch, yaw, 0): launched `pitch` degrees up and `yaw` to the side.
  float p = pitch * engine::math::Deg2Rad;
  float y = yaw * engine::math::Deg2Rad;
  return force * Vector3(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
}

Vector3 GameBase::KickVelocity(const Vector3& f) { return Vector3(std::min(f.x, 130.0f), std::min(f.y, 250.0f), f.z); }

Vector4 GameBase::OilGaugeColor(float r) {
  if (r > 0.6f) return Vector4((1.0f - r) / 0.4f, 1.0f - (1.0f - r) * 0.1764706f / 0.4f, 0.0f, 1.0f);
  return Vector4(1.0f, 0.8235294f - (0.6f - r) * 0.8235294f / 0.4f, 0.0f, 1.0f);
}

int GameBase::LateralIndex(float x) {
  float s = x >= 0.0f ? 1.0f : -1.0f;
  return static_cast<int>(std::trunc((x + s * 250.0f) / 500.0f));
}

bool GameBase::MilestoneReached(int distance, float oldZ) { return distance / 1000 - TruncToInt(oldZ) / 1000 == 1; }

Vector3 GameBase::BoostPush(const Vector3& forward, float force, bool onlyZ) {
  Vector3 k = forward * force;
  if (onlyZ) k = Vector3(0.0f, 0.0f, k.z);
  if (k.x > 100.0f) k.x = 100.0f;
  return k;
}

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
  if (m_Lifeline) m_Lifeline->owner = nullptr;
  // The segments belong to the world this controller ran in; a later world registers its own.
  for (auto& g : groundList()) g = nullptr;
  for (auto& x : nowXIndex()) x = 0;
  mapGameObjects().clear();
}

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
  if (underParticleRoot)
    if (engine::GameObject* root = W()->FindIncludingInactive("ParticleSystem")) g->SetParent(root);
  g->SetActive(true);
  g->GetTransform().SetPosition(position);
  ps->Play();
}

void GameBase::MoneyParticleAt(const Vector3& position) { PlaySceneParticle("MoneyParticleSystem", position, true); }

void GameBase::MoveAway(engine::GameObject* object) {
  if (!object) return;
  object->GetTransform().SetPosition(Vector3(kFarAway, kFarAway, kFarAway));
  // Out of sight until the end of the run, and switched off so that it costs no frame time there.
  object->SetActive(false);
}

std::optional<int> GameBase::PlaySound(int soundId) {
  auto* sound = GameEntry::Sound();
  return sound ? SoundExtension::PlaySound(sound, soundId) : std::nullopt;
}

void GameBase::SaveSettings() {
  if (auto* s = GameEntry::Setting()) s->Save();
}

void GameBase::AddMoney(int gold, int bonusSource) {
  int total = Wallet::Add(SettingInt(Keys::GameMoney, 0), gold);
  SetSettingInt(Keys::GameMoney, total);
  SaveSettings();
  if (bonusSource > 0)
    if (auto* sdk = GameEntry::SDK()) sdk->Bonus(gold, bonusSource);
  if (RunHud* hud = Hud()) {
    hud->UpdataMoney(total, gold, true);
    hud->PlayGoldAnimator(gold);
  }
}

void GameBase::StartRoutine(engine::Routine routine, bool isMapRoutine) {
  auto* base = GameEntry::Base();
  if (!base) {
    Log::Error("No base component: a routine of the run can not start.");
    return;
  }
  engine::RoutineId id = base->StartRoutine(std::move(routine));
  if (isMapRoutine) m_MapRoutineId = id;
}

bool GameBase::SameRun(int serial) const {
  return serial == m_RunSerial && m_Subscribed && myCar && !myCar->IsDestroyed() && myCar->GetGameObject() &&
         !myCar->GetGameObject()->IsDestroyed();
}

// ---------------------------------------------------------------- set-up

void GameBase::Initialize(float angle, Entity* car) {
  ++m_RunSerial;
  hitCarCount = 0;
  speedUpCount = 0;
  nowXIndexSetting = false;
  m_EndShown = false;
  m_RewardOpened = false;
  m_EndWait = 0.0f;
  m_LandingHeard = false;
  m_FlewAfterKick = false;

  ConfigComponent* config = GameEntry::Config();
  int m = config ? config->LoopMapSize() : 0;
  EnsureStaticTables(m);

  // Ground scenes for the player's level; the rest load on demand while the run goes on.
  if (auto* scenes = GameEntry::Scene()) {
    int levelId = SettingInt(Keys::GameLevel, Keys::GameLevelDefault) + 1;
    const auto* levels = GameEntry::DataTable() ? GameEntry::DataTable()->GetDataTable<DRLevel>() : nullptr;
    const DRLevel* row = levels ? levels->GetDataRow(levelId) : nullptr;
    if (!row) {
      Log::Warning("Level DataTable not found id = {0}.", levelId);
    } else {
      int n = std::min(m, row->Exp() / 500);
      for (int i = 1; i <= n; ++i) {
        std::string asset = GroundSceneAsset(i);
        if (!SceneLoadedOrLoading(scenes, asset)) scenes->LoadScene(asset, m, std::any(i));
      }
    }
  }

  if (auto* ev = GameEntry::Event()) {
    if (m_Subscribed) ev->UnsubscribeAll(this);  // set up twice without a shut-down
    ev->Subscribe(framework::ShowEntitySuccessEventArgs::EventId, this, &GameBase::OnShowEntitySuccess);
    ev->Subscribe(framework::ShowEntityFailureEventArgs::EventId, this, &GameBase::OnShowEntityFailure);
    ev->Subscribe(UserUpSpeedEventArgs::EventId, this, &GameBase::OnUserUpSpeed);
    ev->Subscribe(GameOverEventArgs::EventId, this, &GameBase::OnGameOver);
    ev->Subscribe(PropEventArgs::EventId, this, &GameBase::OnEventProp);
    ev->Subscribe(AnimationFrameEvnetArgs::EventId, this, &GameBase::OnAnimationFrameEvnet);
  }
  m_Subscribed = true;

  engine::World* w = W();
  // Props wake when a camera sees them: culling runs headless too.
  if (w) engine::CullingSystem::Install(*w);
  engine::Camera* main = w ? engine::Camera::Main(*w) : nullptr;
  mainCamera = main ? main->GetGameObject()->GetComponent<CameraScript>() : nullptr;
  if (!mainCamera && w) mainCamera = w->FindObjectOfType<CameraScript>();
  if (!mainCamera) Log::Error("The main camera has no CameraScript: the camera will not follow the car.");
  if (!cameraTexture()) cameraTexture() = engine::Texture::BuiltIn("black");

  clouds = w ? w->FindIncludingInactive("Clouds") : nullptr;
  engine::GameObject* lines = w ? w->FindIncludingInactive("Velocityline") : nullptr;
  velocityline = lines ? lines->GetComponent<engine::ParticleSystem>() : nullptr;
  walls = w ? w->FindGameObjectsWithTag("Wall") : std::vector<engine::GameObject*>{};
  roadBoxCollider = w ? w->FindIncludingInactive("RoadBoxCollider") : nullptr;
  wallParticleSystem = SceneParticle("AirWallParticleSystem");
  for (const char* name : {"Clouds", "Velocityline", "RoadBoxCollider", "AirWallParticleSystem", "SPMObj"})
    if (!w || !w->FindIncludingInactive(name)) Log::Warning("The scenes have no object '{0}'.", name);

  chooseZXAngle = LaunchYaw(angle);

  menuForm = nullptr;
  if (auto* ui = GameEntry::UI()) menuForm = dynamic_cast<MenuForm*>(UIExtension::GetUIForm(ui, UIFormId::MenuForm));
  m_MenuHud = menuForm ? RunHud::ForMenuForm(menuForm) : nullptr;

  oilTime = allOilTime = config ? Formula("oilCalculator", config->OilCalculator(), kFallbackOilTime) : kFallbackOilTime;

  guideDialogId = -1000;
  endTime = 0;
  userUpSpeedTimes = 0;
  addFocre = false;
  m_GameOver = false;
  carRunState = CarRunState::Acceleration;
  nowDir = 0;
  smooth = 30;
  dialogShowed = false;
  gameTime = 0;
  isPerfect = false;
  addDiamondTime = addDiamondNum = 0;
  propUpSpeedTime = 0;
  steerInputVelocity = 0;
  propList.clear();

  myCar = dynamic_cast<Car*>(car);
  if (!myCar) {
    Log::Error("The run has no car: nothing to launch.");
    vehicleController = nullptr;
    cachedRigidbody = nullptr;
    dialogShowed = true;
    return;
  }
  vehicleController = myCar->VehicleController();
  cachedRigidbody = myCar->CachedRigidbody();
  // Whatever the level preloads, the road past the start loads while the car is held.
  LoadGroundAhead(myCar->GetTransform().Position().z);
  if (m_Lifeline) m_Lifeline->owner = nullptr;
  m_Lifeline = myCar->GetGameObject()->GetComponent<CarLifeline>();
  if (!m_Lifeline) m_Lifeline = myCar->GetGameObject()->AddComponent<CarLifeline>();
  m_Lifeline->owner = this;

  if (w) {
    if (auto* grounds = engine::GroundMaterialManager::Of(w))
      grounds->SetDrag("Sand", CarSkillValue() == static_cast<int>(CarSkill::NoDecelerationOnSand) ? 0.1f : 0.3f);
  }

  if (auto* sdk = GameEntry::SDK()) sdk->OnEvent(40000, CarName());

  nowForce = config ? Formula("forceCalculator", config->ForceCalculator(), kFallbackForce) : kFallbackForce;

  if (SettingInt(Keys::Guide1, 0) == 0) {
    chooseZXAngle = 0;
    SetSettingInt(Keys::Guide1, 1);
  }

  if (IsPerfectStart(chooseZXAngle, CarSkillValue())) {
    isPerfect = true;
    chooseZXAngle = 0;
    nowForce = nowForce * 1.1f;
    if (auto* sdk = GameEntry::SDK()) sdk->OnEvent(41000, CarName());
    SetSettingInt(Keys::TaskFinishType(4), Wallet::Add(SettingInt(Keys::TaskFinishType(4), 0), 1));
    SaveSettings();
  }

  focre = LaunchVelocity(nowForce, config ? config->DefZYAngle() : 45.0f, chooseZXAngle);
  dialogShowed = true;
  StartRoutine(RunCarWaitTime(1));
  if (vehicleController) vehicleController->SetEnabled(false);
  std::optional<int> sid = PlaySound(10010);
  hasStartSound = sid.has_value();
  startSoundId = sid.value_or(0);
}

engine::Routine GameBase::RunCarWaitTime(float time) {
  int serial = m_RunSerial;
  co_await engine::WaitForSeconds{time};
  if (!SameRun(serial)) co_return;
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
  if (cachedRigidbody) {
    ConfigComponent* config = GameEntry::Config();
    cachedRigidbody->SetDrag(config ? Formula("dragAirCalculator", config->DragAirCalculator(), 0.0f) : 0.0f);
    cachedRigidbody->SetIsKinematic(false);
  }
  ShowParticle("AirParticle");
  showAirParticle = true;
  if (mainCamera) mainCamera->target = &myCar->GetTransform();
  dialogShowed = false;
}

// ---------------------------------------------------------------- per frame

void GameBase::updateCamera(float /*elapseSeconds*/) {
  if (!mainCamera) return;
  ConfigComponent* config = GameEntry::Config();
  float dis = config ? config->CameraDis() : 30.0f;
  mainCamera->cameraDis = dis * (carRunState == CarRunState::Jump ? 1.5f : 1.0f);
}

void GameBase::Update(float elapseSeconds, float realElapseSeconds) {
  if (!myCar || myCar->IsDestroyed()) return;
  if (dialogShowed) {
    if (m_EndShown && !m_RewardOpened) {
      m_EndWait += elapseSeconds;
      if (m_EndWait > kRewardFallbackSeconds) {
        Log::Warning("The road sign raised no 'Jieshu': the reward opens without it.");
        OpenRunReward();
      }
    }
    return;
  }
  float dt = elapseSeconds;
  float rdt = realElapseSeconds;
  engine::Transform& t = myCar->GetTransform();
  engine::VehicleController* vc = vehicleController;
  engine::Rigidbody* rb = cachedRigidbody;
  ConfigComponent* config = GameEntry::Config();
  RunHud* hud = Hud();

  // 2.
  gameTime += dt;
  const Vector3 P = t.Position();
  // 3.
  updateCamera(dt);

  // 4. Steering.
  float angle = 0.0f;
  if (nowDir != 0.0f) {
    if (vc) vc->SetSteerInput(nowDir);
    angle = nowDir * -120.0f;
  } else if (vc) {
    vc->SetSteerInput(0.0f);
  }
  if (hud) hud->ChangeNoun(angle);

  // 5. Run-up and launch kick.
  if (P.z >= KickZ && !addFocre) {
    float pitch = config ? config->DefZYAngle() : 45.0f;
    t.SetEulerAngles(Vector3(-pitch, chooseZXAngle, 0));
    if (rb) rb->SetVelocity(KickVelocity(focre));
    carRunState = CarRunState::Jump;
    ShowParticle("SpeedUpParticle");
    addFocre = true;
    jumpTime = 0;
    myCar->SetNoOnGroundTime(1);
    PlaySound(10005);
    if (hasStartSound)
      if (auto* sound = GameEntry::Sound()) sound->StopSound(startSoundId);
  } else if (P.z < KickZ) {
    if (rb) rb->SetVelocity(rb->Velocity() + Vector3(chooseZXAngle / 15.0f * 8.0f * dt, 0, 160.0f * dt));
  }

  // 6. Speed lines.
  Vector3 v = rb ? rb->Velocity() : Vector3(0.0f);
  if (velocityline) {
    if (!velocityline->IsPlaying() && v.z > 200.0f) velocityline->Play();
    else if (velocityline->IsPlaying() && v.z < 200.0f) velocityline->Stop();
    if (velocityline->IsPlaying())
      if (engine::GameObject* cam = MainCameraObject())
        velocityline->GetTransform().SetPosition(cam->GetTransform().Position() + Vector3(0, 0, 60));
  }

  // 7. The one boost of a perfect start or an ExtraBoost car, at the first ground contact past z = 100.
  if (P.y < 50.0f && (CarSkillValue() == static_cast<int>(CarSkill::ExtraBoost) || isPerfect) && !myCar->IsAir() &&
      t.Position().z > 100.0f && userUpSpeedTimes < 1) {
    userUpSpeedTimes += 1;
    float force = config ? Formula("bouncinessCalculator", config->BouncinessCalculator(), 0.0f) : 0.0f;
    StartRoutine(UpSpeedWaitTiem(force, 0.8f, true));
    if (isPerfect) {
      invincibleTime = 10;
      ShowParticle("wudihd");
      if (hud) hud->PlayAnimator("BoostText", "BoostText");
    }
  }

  // 8. Flight phase.
  float gameSpeed = GameEntry::Base() ? GameEntry::Base()->GameSpeed() : (W() ? W()->TimeScale() : 1.0f);
  if (jumpTime >= 0.3f && jumpTime < 1.3f && addFocre && gameSpeed == 1.0f) {
    jumpTime += rdt;
    SetRadialBlur(true);
  } else if (jumpTime >= 1.3f && jumpTime < 100.0f && addFocre) {
    carRunState = CarRunState::Normal;
    SetRadialBlur(false);
    if (isPerfect) {
      engine::GameObject* spm = W() ? W()->FindIncludingInactive("SPMObj") : nullptr;
      auto* animator = spm ? spm->GetComponent<engine::Animator>() : nullptr;
      const DRCar* row = myCar->CarData() ? myCar->CarData()->DRCar() : nullptr;
      if (animator && row) {
        spm->SetActive(true);
        animator->Play(row->Flyman(), 0, 0.0f);
      } else {
        Log::Warning("The flying character can not play: no 'SPMObj' animator or no car row.");
      }
    }
    jumpTime = 100;
  } else if (jumpTime < 1.3f && addFocre) {
    jumpTime += rdt;
  }

  // 9.
  if (hud) hud->UpdataNowDis(TruncToInt(P.z));

  // 10. Invincibility.
  if (invincibleTime >= 0.0f) {
    invincibleTime -= dt;
    if (invincibleTime < 0.0f) HideParticle("wudihd");
  }

  // 11. Fuel burns only on the ground past z = 200; once it is out the car coasts.
  if (t.Position().z > 200.0f && oilTime > 0.0f && !myCar->IsAir()) {
    oilTime = std::max(oilTime - dt, 0.0f);
    float r = allOilTime > 0.0f ? oilTime / allOilTime : 0.0f;
    if (hud) {
      hud->UpdateFillAmount("OilUi2", r);
      if (r > 0.2f) hud->UpdateColor("OilUi2", OilGaugeColor(r));
      else hud->UpdateOil();
    }
  } else if (oilTime <= 0.0f) {
    if (vc) vc->SetThrottleInput(0);
    if (hud) hud->UpdateFillAmount("OilUi2", 0);
  }

  // 12.
  if (t.Position().y < 15.0f && vc && !vc->Enabled()) vc->SetEnabled(true);

  // 13. Landing.
  if (t.Position().y < 10.0f && !myCar->IsAir() && showAirParticle) {
    HideParticle("AirParticle");
    showAirParticle = false;
    HideParticle("PerfectParticle_new");
    if (SettingInt(Keys::Guide2, 0) == 0) {
      if (auto* ui = GameEntry::UI()) {
        std::optional<int> id = UIExtension::OpenUIForm(ui, kGuideFormId, std::any(2));
        if (id) guideDialogId = *id;
      }
      SetSettingInt(Keys::Guide2, 1);
    }
    ShowParticle("luodi");
    if (hud) hud->ShowObject("Noun");
  }

  // The first touch-down after the kick has sent the car flying is heard (the run-up's ground
  // contact above is not a landing).
  if (addFocre && myCar->IsAir()) m_FlewAfterKick = true;
  if (m_FlewAfterKick && !m_LandingHeard && t.Position().y < 10.0f && !myCar->IsAir()) {
    m_LandingHeard = true;
    PlaySound(kLandingSound);
  }

  // 14. Clouds ahead of the car, never below 75.
  if (clouds) {
    float nowAngle = mainCamera ? mainCamera->nowAngle : 0.0f;
    float tanA = std::tan(nowAngle * engine::math::Deg2Rad);
    Vector3 vc2 = rb ? rb->Velocity() : Vector3(0.0f);
    Vector3 c = Vector3(P.x, P.y + tanA * (vc2.z + 300.0f) * -0.5f + 125.0f, P.z + 300.0f) + vc2;
    if (c.y < 75.0f) c.y = 75.0f;
    clouds->GetTransform().SetPosition(c);
  }

  // 15.
  StreamGround(P);
  KeepGroundWindow(P, true);

  // 16. Distance milestone.
  int d = TruncToInt(P.z);
  if (MilestoneReached(d, oldP.z) && hud) {
    hud->PlayParticleSystem("Shengli_2");
    hud->UpdataText("JuliText", (d / 1000) * 1000);
    hud->PlayAnimator("Juli", "Juli");
  }

  // 17. Followers.
  if (wallParticleSystem && wallParticleSystem->IsPlaying()) {
    Vector3 wp = wallParticleSystem->GetTransform().Position();
    wallParticleSystem->GetTransform().SetPosition(Vector3(wp.x, wp.y, P.z));
  }
  for (engine::GameObject* wall : walls) {
    if (!wall || wall->IsDestroyed()) continue;
    Vector3 wp = wall->GetTransform().Position();
    wall->GetTransform().SetPosition(Vector3(wp.x, wp.y, P.z));
  }
  if (roadBoxCollider) {
    Vector3 rp = roadBoxCollider->GetTransform().Position();
    roadBoxCollider->GetTransform().SetPosition(Vector3(rp.x, rp.y, P.z));
  }

  // 18.
  oldP = P;

  // 19. End of the run: the car has come to rest.
  if (!dialogShowed) {
    v = rb ? rb->Velocity() : Vector3(0.0f);
    if (v.y <= 1.0f && engine::math::SqrMagnitude(v) < 5.0f && t.Position().z > 100.0f) {
      endTime += dt;
      if (endTime > 0.5f) {
        endTime = 0;
        dialogShowed = true;
        m_EndShown = true;
        m_EndWait = 0.0f;
        if (vc) vc->SetThrottleInput(0);
        // The car stops where the sign says: the best distance saved at the reward is this one.
        myCar->HoldAtRest();
        if (auto* ui = GameEntry::UI())
          if (guideDialogId != -1000 && ui->HasUIForm(guideDialogId)) ui->CloseUIForm(guideDialogId);
        int best = SettingInt(Keys::GameMAXDis, 0);
        if (hud) {
          bool record = best < d;
          hud->PlayAnimator("Lupai", record ? "Lupai1" : "Lupai2");
          hud->UpdataText(record ? "NpcPoint" : "NpcPoint2", d);
          hud->ShowObject("Lupai");
          hud->PlayUISound(record ? 20003 : 20004);
          hud->HideObject("Noun");
        }
      }
    }
  }
}

void GameBase::OnUserUpSpeed(engine::Component*, const framework::GameEventArgs& e) {
  if (const auto* ne = dynamic_cast<const UserUpSpeedEventArgs*>(&e)) nowDir = std::clamp(ne->Dir(), -1.0f, 1.0f);
}

// ---------------------------------------------------------------- props and boosts

void GameBase::OnEventProp(engine::Component* sender, const framework::GameEventArgs& e) {
  const auto* ne = dynamic_cast<const PropEventArgs*>(&e);
  // Contacts count until the run is shut down, also those after its end (the car rolling on into
  // a pickup while the road sign and the reward are up).
  if (!ne || !ne->propData() || !myCar) return;
  auto* prop = dynamic_cast<Prop*>(sender);
  engine::GameObject* propObject = prop ? prop->GetGameObject() : (sender ? sender->GetGameObject() : nullptr);
  Vector3 propPosition = propObject ? propObject->GetTransform().Position() : myCar->GetTransform().Position();
  int type = ne->propData()->TypeId();
  int skill = CarSkillValue();
  RunHud* hud = Hud();

  if (type == 2) {
    invincibleTime = 10;
    MoveAway(propObject);
    ShowParticle("wudihd");
    PlaySound(10004);
  } else if (type == 3) {
    AddMoney(500, 4);
    MoneyParticleAt(propPosition);
    PlaySound(10001);
  } else if (type == 4) {
    if (invincibleTime <= 0.0f && skill != static_cast<int>(CarSkill::CrashingCashCarrier)) return;
    AddMoney(5000, 5);
    MoneyParticleAt(propPosition);
    PlaySound(10001);
    MoveAway(propObject);
  } else if (type == 100 || type == 101) {
    int gold = 50;
    if (skill == static_cast<int>(CarSkill::CrashToGetExtraBonus) && invincibleTime <= 0.0f) {
      // The car is wrecked: the run ends where it stands.
      oilTime = 0;
      Vector3 carPosition = myCar->GetTransform().Position();
      PlaySceneParticle("BreakParticleSystem", carPosition, false);
      MoneyParticleAt(carPosition);
      PlaySound(10001);
      if (cachedRigidbody) cachedRigidbody->SetVelocity(Vector3(0.0f));
      myCar->GetGameObject()->SetActive(false);
      gold = 500;
    } else {
      if (type == 100) {
        PlaySceneParticle("BreakParticleSystem", propPosition, false);
        SetSettingInt(Keys::TaskFinishType(5), Wallet::Add(SettingInt(Keys::TaskFinishType(5), 0), 1));
        hitCarCount += 1;
      } else {
        PlaySceneParticle("Break2ParticleSystem", propPosition, false);
      }
      MoveAway(propObject);
    }
    int total = Wallet::Add(SettingInt(Keys::GameMoney, 0), gold);
    SetSettingInt(Keys::GameMoney, total);
    SaveSettings();
    if (hud) {
      hud->PlayGoldAnimator(gold);
      hud->UpdataMoney(total, gold, true);
    }
    PlaySound(10003);
    if (propObject) propList.push_back(propObject);
  } else if (type >= 200 && type <= 209) {
    if (gameTime - propUpSpeedTime <= 0.5f) return;
    const std::vector<float>* pads = GameEntry::Config() ? &GameEntry::Config()->SpeedUpV() : nullptr;
    size_t index = static_cast<size_t>(type - 200);
    if (!pads || index >= pads->size()) {
      Log::Error("Speed pad {0} has no push in speedUpV.", type);
      return;
    }
    StartRoutine(UpSpeedWaitTiem((*pads)[index], 0, false));
    propUpSpeedTime = gameTime;
    PlaySound(10005);
    SetSettingInt(Keys::TaskFinishType(1), Wallet::Add(SettingInt(Keys::TaskFinishType(1), 0), 1));
    SaveSettings();
    speedUpCount += 1;
  } else if (type == 30000) {
    PlaySceneParticle("DiamondParticleSystem", propPosition, false);
    int diamonds = Wallet::Add(SettingInt(Keys::GameDiamond, 0), 1);
    SetSettingInt(Keys::GameDiamond, diamonds);
    SaveSettings();
    if (auto* sdk = GameEntry::SDK()) sdk->OnEvent(66000, std::string("1"));
    if (hud) {
      hud->UpdataText("Zuanshinum", diamonds);
      hud->PlayDiamondAnimator();
    }
    PlaySound(10002);
    MoveAway(propObject);
  }
}

engine::Routine GameBase::UpSpeedWaitTiem(float force, float time, bool onlyZ) {
  int serial = m_RunSerial;
  if (time > 0.0f) co_await engine::WaitForSeconds{time};
  else co_await engine::NextFrame{};
  if (!SameRun(serial) || !cachedRigidbody) co_return;
  Vector3 k = BoostPush(myCar->GetTransform().Forward(), force, onlyZ);
  Vector3 v = cachedRigidbody->Velocity() + k;
  cachedRigidbody->SetVelocity(v);
  Log::Warning("cachedRigidbody.velocity = {0}", VectorText(v));
  float vz = v.z;
  ShowParticle("SpeedUpParticle");
  ShowParticle("PerfectParticle_new");
  SetRadialBlur(true);
  ShowParticle("AirParticle");
  ConfigComponent* config = GameEntry::Config();
  std::vector<FormulaValue> args{FormulaValue(vz)};
  float t1 = config ? Formula("glimoRadialBlurTime", config->GlimoRadialBlurTime(), args, 0.5f) : 0.5f;
  co_await engine::WaitForSeconds{t1};
  if (!SameRun(serial)) co_return;
  SetRadialBlur(false);
  HideParticle("PerfectParticle_new");
  float t2 = config ? Formula("airParticleTime", config->AirParticleTime(), args, 1.5f) : 1.5f;
  co_await engine::WaitForSeconds{t2};
  if (!SameRun(serial)) co_return;
  HideParticle("AirParticle");
}

// ---------------------------------------------------------------- end of the run

void GameBase::OpenRunReward() {
  if (m_RewardOpened || !myCar) return;
  m_RewardOpened = true;
  int d = TruncToInt(myCar->GetTransform().Position().z);
  ConfigComponent* config = GameEntry::Config();
  std::vector<FormulaValue> args{FormulaValue(static_cast<int32_t>(d))};
  int money = config ? TruncToInt(Formula("runGetMoneyCalculator", config->RunGetMoneyCalculator(), args, 0.0f)) : 0;
  money = ApplyMoneySkill(money, CarSkillValue());
  if (auto* ui = GameEntry::UI()) {
    GetMoneyDialogParams params;
    params.Mode = 1;
    params.Money = money;
    UIExtension::OpenUIForm(ui, kRewardFormId, std::any(params));
  }
}

void GameBase::OnAnimationFrameEvnet(engine::Component*, const framework::GameEventArgs& e) {
  const auto* ne = dynamic_cast<const AnimationFrameEvnetArgs*>(&e);
  if (!ne || !myCar) return;
  if (ne->eventName() == "SpmEvnet") {
    AddMoney(100, 3);
    if (RunHud* hud = Hud()) hud->PlayParticleSystem("MoneySupParticleSystem");
    PlaySound(10001);
  } else if (ne->eventName() == "Jieshu") {
    // Only the road sign of a finished run pays, and only once.
    if (!m_EndShown) return;
    OpenRunReward();
  }
}

void GameBase::OnGameOver(engine::Component*, const framework::GameEventArgs& e) {
  if (!dynamic_cast<const GameOverEventArgs*>(&e) || !myCar || m_GameOver) return;
  RunHud* hud = Hud();
  float z = myCar->GetTransform().Position().z;
  int d = TruncToInt(z);
  if (static_cast<float>(SettingInt(Keys::GameMAXDis, 0)) < z) {
    SetSettingInt(Keys::GameMAXDis, d);
    if (hud) hud->UpdataMixDis(d);
  }
  if (hud) hud->UpdataNowDis(0);
  if (clouds) clouds->GetTransform().SetPosition(Vector3(0, 125, 300));
  if (mainCamera) {
    mainCamera->target = nullptr;
    if (ConfigComponent* config = GameEntry::Config()) {
      mainCamera->GetTransform().SetLocalPosition(config->DefCameraPosition());
      mainCamera->GetTransform().SetLocalEulerAngles(config->DefCameraEulerAngles());
    }
  }
  if (hud) {
    hud->UpdateFillAmount("OilUi2", 1);
    hud->RewindTweenObj("OilUi2");
    hud->UpdateColor("OilUi2", Vector4(0, 1, 0, 1));
  }
  if (SettingInt(Keys::TaskFinishType(2), 0) < hitCarCount) {
    SetSettingInt(Keys::TaskFinishType(2), hitCarCount);
    SaveSettings();
  }
  if (SettingInt(Keys::TaskFinishType(3), 0) < speedUpCount) {
    SetSettingInt(Keys::TaskFinishType(3), speedUpCount);
    SaveSettings();
  }
  StartRoutine(SwitchToPresentationScreen());
  if (hud) hud->HideObject("Lupai");
  m_GameOver = true;
  if (auto* sdk = GameEntry::SDK()) sdk->OnEvent(69000, std::to_string(d));
}

engine::Routine GameBase::SwitchToPresentationScreen() {
  engine::World* w = W();
  engine::TweenSystem* tweens = w ? engine::TweenSystem::Of(*w) : nullptr;
  if (!tweens) co_return;
  int overlay = tweens->AddFadeOverlay(Vector4(0, 0, 0, 1), 99, 0.0f, "builtin:black");
  tweens->FadeOverlayTo(overlay, 1.0f, 1.0f);
  co_await engine::WaitForSeconds{1.0f};
  // The world may have gone while waiting (the game closing).
  if (engine::World* now = engine::World::Current())
    if (engine::TweenSystem* t = engine::TweenSystem::Of(*now)) t->RemoveFadeOverlay(overlay);
}

void GameBase::Shutdown() {
  if (vehicleController) vehicleController->SetEnabled(false);
  if (myCar && GameEntry::Entity() && myCar->Available()) EntityExtension::HideEntity(GameEntry::Entity(), myCar);
  propList.clear();
  if (m_MapRoutineId != 0) {
    if (auto* base = GameEntry::Base()) base->StopRoutine(m_MapRoutineId);
    m_MapRoutineId = 0;
  }
  nowXIndexSetting = false;
  // While the world tears itself down its ground and props are going with it: nothing to put back.
  engine::World* w = W();
  if (w && !w->Closing()) {
    ResetGround();
    KeepGroundWindow(Vector3(0.0f), false);
    // The props moved away during the run come back on, to be put back in place with the others.
    for (Prop* prop : w->FindObjectsOfType<Prop>(true)) {
      engine::GameObject* g = prop->GetGameObject();
      if (!g->ActiveSelf() && g->GetTransform().Position() == Vector3(kFarAway, kFarAway, kFarAway)) g->SetActive(true);
    }
    mapGameObjects() = w->FindGameObjectsWithTag("MapObject");
    for (engine::GameObject* g : mapGameObjects())
      if (auto* prop = g->GetComponent<Prop>()) prop->Reset();
    try {
      if (auto* grounds = engine::GroundMaterialManager::Of(w)) grounds->CleanUp();
    } catch (...) {
    }
  }
  SetRadialBlur(false);
  // The six handlers of the set-up are all this controller subscribes.
  if (auto* ev = GameEntry::Event(); ev && m_Subscribed) ev->UnsubscribeAll(this);
  m_Subscribed = false;
  dialogShowed = true;
  m_MenuHud.reset();
  menuForm = nullptr;
}

void GameBase::OnShowEntitySuccess(engine::Component*, const framework::GameEventArgs&) {}

void GameBase::OnShowEntityFailure(engine::Component*, const framework::GameEventArgs& e) {
  if (const auto* ne = dynamic_cast<const framework::ShowEntityFailureEventArgs*>(&e))
    Log::Warning("Show entity failure with error message '{0}'.", ne->ErrorMessage());
}

// ---------------------------------------------------------------- ground streaming

void GameBase::StreamGround(const Vector3& P) {
  if (roadBoxCollider) {
    float R = static_cast<float>(LateralIndex(P.x)) * TileSize;
    Vector3 rp = roadBoxCollider->GetTransform().Position();
    if (rp.x != R) roadBoxCollider->GetTransform().SetPosition(Vector3(R, rp.y, rp.z));
  }
  if (!nowXIndexSetting) StartRoutine(NowXindexSet(), true);

  // Segments load on demand on the first lap; asking for the next one too keeps the road ahead of
  // the car loaded before the camera reaches its end.
  LoadGroundAhead(P.z);
}

std::array<int, 2> GameBase::GroundScenesAhead(float z, int loopMapSize) {
  if (loopMapSize <= 0) return {0, 0};
  // Before the first segment (the start stretch, or a car rolled back) the first one is next.
  int b = z > 0.0f ? static_cast<int>(std::min(z / TileSize, 2.0e9f)) : 0;
  int under = PositiveMod(b, loopMapSize);
  return {under + 1, (under + 1) % loopMapSize + 1};
}

void GameBase::LoadGroundAhead(float z) {
  auto& list = groundList();
  int m = static_cast<int>(list.size());
  auto* scenes = GameEntry::Scene();
  engine::World* w = W();
  if (m <= 0 || !scenes || !w) return;
  for (int k : GroundScenesAhead(z, m)) {
    size_t i = static_cast<size_t>(k - 1);
    if (list[i]) continue;
    std::string asset = GroundSceneAsset(k);
    if (scenes->SceneIsLoaded(asset)) {
      // Loaded without its success reaching the main procedure: register it here.
      if (engine::GameObject* g = w->Find("Ground" + std::to_string(k))) list[i] = g;
    } else if (!scenes->SceneIsLoading(asset)) {
      scenes->LoadScene(asset, m, std::any(k));
    }
  }
}

engine::Routine GameBase::NowXindexSet() {
  nowXIndexSetting = true;
  auto& list = groundList();
  auto& xIndex = nowXIndex();
  int m = static_cast<int>(list.size());
  if (m <= 0 || !myCar) {
    nowXIndexSetting = false;
    co_return;
  }
  const Vector3 p = myCar->GetTransform().Position();

  // Forward: the segment seven behind the car goes m segments ahead, one tile per frame.
  int g = static_cast<int>(std::trunc((p.z - 300.0f) / TileSize));
  if (g >= 7) {
    size_t entry = static_cast<size_t>(PositiveMod(g - 7, m));
    float z = static_cast<float>(g + m) * TileSize - 3000.0f;
    if (list[entry]) {
      int count = list[entry]->ChildCount();
      for (int i = 0; i < count; ++i) {
        engine::GameObject* segment = list[entry];
        if (!segment || segment->IsDestroyed() || i >= segment->ChildCount()) break;
        engine::Transform& tile = segment->GetChild(i)->GetTransform();
        Vector3 tp = tile.Position();
        if (tp.z == z) continue;
        tile.SetPosition(Vector3(tp.x, tp.y, z));
        co_await engine::WaitForEndOfFrame{};
      }
    }
  }

  // Sideways: the current and the next segment keep ground on both sides of the car.
  int c = PositiveMod(static_cast<int>(std::trunc(p.z / TileSize)), m);
  int X = LateralIndex(p.x);
  if (c > 0) {
    for (int i = c; i <= c + 1; ++i) {
      size_t n = static_cast<size_t>(i % m);
      if (!list[n] || xIndex[n] == X) continue;
      int steps = std::abs(X - xIndex[n]);
      bool right = xIndex[n] < X;
      for (int s = 0; s < steps; ++s) {
        engine::GameObject* segment = list[n];
        if (!segment || segment->IsDestroyed() || segment->ChildCount() == 0) break;
        engine::GameObject* pick = nullptr;
        float best = 0.0f;
        for (engine::GameObject* tile : segment->Children()) {
          float x = tile->GetTransform().Position().x;
          if (!pick || (right ? x < best : x > best)) {
            pick = tile;
            best = x;
          }
        }
        Vector3 tp = pick->GetTransform().Position();
        pick->GetTransform().SetPosition(Vector3(tp.x + (right ? 1500.0f : -1500.0f), tp.y, tp.z));
        co_await engine::WaitForEndOfFrame{};
      }
      xIndex[n] = X;
    }
  }
  nowXIndexSetting = false;
  m_MapRoutineId = 0;
}

void GameBase::ResetGround() {
  engine::World* w = W();
  if (!w || !w->FindIncludingInactive("Ground0")) return;
  auto& list = groundList();
  auto& xIndex = nowXIndex();
  for (size_t a = 1; a <= list.size(); ++a) {
    if (engine::GameObject* segment = list[a - 1]) {
      segment->GetTransform().SetPosition(Vector3(0, 0, static_cast<float>(a) * TileSize));
      int t = 0;
      for (engine::GameObject* tile : segment->Children())
        tile->GetTransform().SetLocalPosition(Vector3(TileSize * static_cast<float>(t++ - 1), 0, 0));
    }
    if (a - 1 < xIndex.size()) xIndex[a - 1] = 0;
  }
}

}  // namespace Quellar
