#pragma once
// The run controller: sets a run up, advances it every frame, reacts to props, steering and
// animation events, and tears the run down. SurvivalGame is the only concrete kind.
#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/run/ground_streamer.h"
#include "game/run/prop_kind.h"
#include "game/run/run_services.h"

namespace engine {
class Component;
class GameObject;
class ParticleSystem;
class Rigidbody;
class Texture;
class VehicleController;
class World;
}  // namespace engine

namespace framework {
class BaseComponent;
class DataTableComponent;
class EntityComponent;
class EventComponent;
class GameEventArgs;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UIComponent;
}  // namespace framework

namespace Quellar {

class Car;
class CameraScript;
class ConfigComponent;
class Entity;
class MenuForm;
class Prop;
class RunHud;
class SDKComponent;

enum class GameMode : int { Survival = 0 };

enum class CarRunState : int { Acceleration = 0, Jump = 1, Normal = 2, Good = 3, Beautiful = 4, Fantastic = 5 };

enum class CarSkill : int {
  NoDecelerationOnSand = 1,
  DoubleBonus = 2,
  ExtraBonus = 3,
  CrashingCashCarrier = 4,
  ExtraBoost = 5,
  Phantom = 6,
  CrashToGetExtraBonus = 7,
  PerfectStart = 8,
  ShuffleCapability = 9,
};

class GameBase {
 public:
  /// The road distance at which the run-up ends with the launch kick.
  static constexpr float KickZ = 80.0f;
  static constexpr float TileSize = GroundStreamer::TileSize;

  GameBase();
  virtual ~GameBase();
  GameBase(const GameBase&) = delete;
  GameBase& operator=(const GameBase&) = delete;

  virtual Quellar::GameMode GameMode() const = 0;
  /// `car`: the logic of the car entity shown last (a Car).
  virtual void Initialize(float chooseZXAngle, Entity* car);
  virtual void Shutdown();
  virtual void Update(float elapseSeconds, float realElapseSeconds);
  virtual void OnShowEntitySuccess(engine::Component* sender, const framework::GameEventArgs& e);
  virtual void OnShowEntityFailure(engine::Component* sender, const framework::GameEventArgs& e);

  /// The run's reward has been taken; the main procedure then returns to the ready screen.
  bool GameOver() const { return m_GameOver; }
  void SetGameOver(bool value) { m_GameOver = value; }

  // Routines (started on the framework's base component).
  engine::Routine RunCarWaitTime(float time);
  engine::Routine UpSpeedWaitTiem(float force, float time, bool onlyZ);
  /// One ground recycling pass from where the car stands (GroundStreamer::Recycle).
  engine::Routine NowXindexSet();
  static engine::Routine SwitchToPresentationScreen();

  // Event handlers.
  void OnUserUpSpeed(engine::Component* sender, const framework::GameEventArgs& e);
  void OnGameOver(engine::Component* sender, const framework::GameEventArgs& e);
  void OnEventProp(engine::Component* sender, const framework::GameEventArgs& e);
  void OnAnimationFrameEvnet(engine::Component* sender, const framework::GameEventArgs& e);

  void updateCamera(float elapseSeconds);
  void ShowParticle(const std::string& name);
  void HideParticle(const std::string& name);

  /// The recycled road of this controller's runs; the main procedure registers segments as they load.
  GroundStreamer& Ground() { return m_Ground; }
  const GroundStreamer& Ground() const { return m_Ground; }

  // Rules of the run, shared with tests.
  /// The launch yaw from the indicator's angle: a third of it, angles below -180 taken from the other side.
  static float LaunchYaw(float indicatorAngle);
  /// A perfect start: the yaw is within a degree of straight, or the car always starts perfect.
  static bool IsPerfectStart(float yaw, int skill);
  /// nowForce along euler angles (-pitch, yaw, 0).
  static engine::Vector3 LaunchVelocity(float nowForce, float pitch, float yaw);
  /// The velocity the kick sets: x and y have an upper limit only.
  static engine::Vector3 KickVelocity(const engine::Vector3& focre);
  /// Colour of the fuel gauge at fraction r (> 0.2; below, the low-fuel display takes over).
  static engine::Vector4 OilGaugeColor(float r);
  /// A distance milestone is shown when the thousands grow by exactly one in a frame.
  static bool MilestoneReached(int distance, float oldZ);
  /// A boost's push for the car's forward direction.
  static engine::Vector3 BoostPush(const engine::Vector3& forward, float force, bool onlyZ);
  /// The run's money after the car's skill.
  static int ApplyMoneySkill(int money, int skill);

  // State, read by tests, the debug window and the autoplay bot.
  Car* MyCar() const { return myCar; }
  CarRunState RunState() const { return carRunState; }
  bool DialogShowed() const { return dialogShowed; }
  /// The run's screen counts the distance: from the first frame the run drives the car after it is
  /// let go (the frame that lets it go still shows the start).
  bool CountsDistance() const { return m_CountsDistance; }
  bool AddedForce() const { return addFocre; }
  bool IsPerfect() const { return isPerfect; }
  float ChooseZXAngle() const { return chooseZXAngle; }
  float NowForce() const { return nowForce; }
  const engine::Vector3& Focre() const { return focre; }
  float OilTime() const { return oilTime; }
  float AllOilTime() const { return allOilTime; }
  float InvincibleTime() const { return invincibleTime; }
  float GameTime() const { return gameTime; }
  float EndTime() const { return endTime; }
  float NowDir() const { return nowDir; }
  float JumpTime() const { return jumpTime; }
  int UserUpSpeedTimes() const { return userUpSpeedTimes; }
  int HitCarCount() const { return hitCarCount; }
  int SpeedUpCount() const { return speedUpCount; }
  int GuideDialogId() const { return guideDialogId; }
  /// The car has touched down on the road after the kick's flight (where steering starts to matter).
  bool Landed() const { return m_LandingHeard; }
  bool NowXIndexSetting() const { return nowXIndexSetting; }
  const std::vector<engine::GameObject*>& PropList() const { return propList; }
  /// The run's reward has been worked out (the car at rest, the reward dialog asked for); its money.
  bool RewardOpened() const { return m_RewardOpened; }
  int RunReward() const { return m_RunReward; }
  /// The finished run went further than the best saved before it (its road sign says so).
  bool NewRecord() const { return m_NewRecord; }
  /// Whether the run's handlers are subscribed (between Initialize and Shutdown).
  bool Running() const { return m_Subscribed; }

 protected:
  /// The main form's display, or null when it is not open.
  RunHud* Hud();
  int CarSkillValue() const;
  std::string CarName() const;
  engine::GameObject* MainCameraObject() const;
  void SetRadialBlur(bool enabled);
  /// Puts a scene particle system at a position and plays it.
  void PlaySceneParticle(const std::string& name, const engine::Vector3& position, bool underParticleRoot);
  void MoneyParticleAt(const engine::Vector3& position);
  static void MoveAway(engine::GameObject* object);
  void AddMoney(int gold, int bonusSource);
  std::optional<int> PlaySound(int soundId);
  void SaveSettings();
  int SettingInt(const std::string& key, int fallback) const;
  void SetSettingInt(const std::string& key, int value);
  void StreamGround(const engine::Vector3& P);
  /// Asks for the road ahead of z (GroundStreamer::LoadAhead).
  void LoadGroundAhead(float z);
  void StartRoutine(engine::Routine routine, bool isMapRoutine = false);
  /// Works out the run's money and opens the reward dialog, once per run.
  void OpenRunReward();
  // Set-up, step by step (Initialize calls them in this order).
  /// Looks every service of the run up; false, with one logged error naming the missing ones, when
  /// one is not there (the game always has them all: the run then does not start).
  bool LookUpServices();
  /// The run does not start: no car, and the run counts as stopped (DialogShowed) so no frame drives it.
  void CancelRun();
  void ResetRunState();
  void PreloadLevelGround(int loopMapSize);
  void Subscribe();
  void FindSceneObjects();
  /// The car is held at the start; its lifeline, the sand drag of its skill.
  void HoldCar();
  void PrepareLaunch(const ConfigComponent& config);
  /// End of a run: ground, props and ground materials as at the start.
  void PutRoadBack(engine::World& w);
  /// True while the run started as `serial` is still the one set up with the same car.
  bool SameRun(int serial) const;
  /// The car object is going away.
  void ForgetCar();

  // The frame, phase by phase (Update calls them in this order).
  /// The road sign is up: opens the reward if the sign's frame event never comes.
  void WaitForReward(float dt);
  void SteerPhase();
  /// Run-up to KickZ, then the launch kick.
  void RunUpAndKickPhase(const engine::Vector3& P, float dt);
  void SpeedLinesPhase();
  /// The one boost of a perfect start or an ExtraBoost car, at the first ground contact past z = 100.
  void LandingBoostPhase(const engine::Vector3& P);
  /// The flight after the kick: blur, then the flying character of a perfect start.
  void FlightPhase(float rdt);
  void InvincibilityPhase(float dt);
  /// Fuel burns only on the ground past z = 200; once it is out the car coasts.
  void FuelPhase(float dt);
  /// Touch-down: the flight's effects end, the first run's steering guide, the landing sound.
  void LandingPhase();
  /// Clouds, ground, milestone and the objects that follow the car along the road.
  void RoadPhase(const engine::Vector3& P);
  /// The car has come to rest: the road sign shows the distance and the reward follows.
  void RestPhase(float dt);

  // Prop effects, one per kind (the table in game_base_props.cpp).
  void OnInvincibilityProp(const PropContact& c);
  void OnMoneyProp(const PropContact& c);
  void OnCashCarrierProp(const PropContact& c);
  void OnObstacleProp(const PropContact& c);
  void OnSpeedPadProp(const PropContact& c);
  void OnDiamondProp(const PropContact& c);

  Car* myCar = nullptr;
  engine::VehicleController* vehicleController = nullptr;
  engine::Rigidbody* cachedRigidbody = nullptr;
  CameraScript* mainCamera = nullptr;
  engine::GameObject* clouds = nullptr;
  engine::ParticleSystem* velocityline = nullptr;
  float chooseZXAngle = 0.0f;
  MenuForm* menuForm = nullptr;
  float endTime = 0.0f;
  float oilTime = 0.0f;
  engine::Vector3 focre{0.0f};
  bool addFocre = false;
  bool showAirParticle = false;
  int userUpSpeedTimes = 0;
  float smooth = 0.0f;
  CarRunState carRunState = CarRunState::Acceleration;
  float jumpTime = 0.0f;
  float nowDir = 0.0f;
  float nowCameraDis = 0.0f;
  bool dialogShowed = false;
  bool m_CountsDistance = false;
  float propUpSpeedTime = 0.0f;
  float gameTime = 0.0f;
  float invincibleTime = 0.0f;
  bool isPerfect = false;
  float addDiamondTime = 0.0f;
  float addDiamondNum = 0.0f;
  std::vector<engine::GameObject*> propList;
  engine::Vector3 oldP{0.0f};
  float nowForce = 0.0f;
  float allOilTime = 0.0f;
  float flyMaxTime = 0.0f;
  int guideDialogId = -1000;
  engine::ParticleSystem* wallParticleSystem = nullptr;
  std::vector<engine::GameObject*> walls;
  engine::GameObject* roadBoxCollider = nullptr;
  int startSoundId = 0;
  bool hasStartSound = false;
  int hitCarCount = 0;
  int speedUpCount = 0;
  bool nowXIndexSetting = false;
  float steerInputVelocity = 0.0f;

  /// The services of the run, looked up once at set-up; a started run has every one.
  RunServices svc;

 private:
  bool m_GameOver = false;
  bool m_Subscribed = false;
  int m_RunSerial = 0;
  /// The road sign of the finished run is up; the reward has been asked for.
  bool m_EndShown = false;
  bool m_RewardOpened = false;
  int m_RunReward = 0;
  bool m_NewRecord = false;
  bool m_LandingHeard = false;  // the landing sound of this run has played
  bool m_FlewAfterKick = false;  // the car has been in the air since the kick
  float m_EndWait = 0.0f;
  /// The running map-streaming pass, so that shut-down can stop it.
  long long m_MapRoutineId = 0;
  RunHud* m_HudOverride = nullptr;
  GroundStreamer m_Ground;
  /// The black texture of the end-of-run fade.
  std::shared_ptr<engine::Texture> m_FadeTexture;
  friend struct GameBaseTestAccess;
  std::unique_ptr<RunHud> m_MenuHud;
  class CarLifeline;
  CarLifeline* m_Lifeline = nullptr;
};

/// What the tests set inside a run controller, in one place.
struct GameBaseTestAccess {
  /// A display in place of the main form.
  static void SetHud(GameBase& g, RunHud* hud) { g.m_HudOverride = hud; }
  static void SetOilTime(GameBase& g, float oil, float all) {
    g.oilTime = oil;
    g.allOilTime = all;
  }
  static void SetInvincibleTime(GameBase& g, float t) { g.invincibleTime = t; }
  static void SetGameTime(GameBase& g, float t) { g.gameTime = t; }
  /// As if the car had been kicked and its flight were over: the run goes on from where it stands.
  static void SkipLaunch(GameBase& g) {
    g.addFocre = true;
    g.jumpTime = 100;
    g.carRunState = CarRunState::Normal;
  }
};

class SurvivalGame : public GameBase {
 public:
  Quellar::GameMode GameMode() const override { return Quellar::GameMode::Survival; }
  void Update(float elapseSeconds, float realElapseSeconds) override { GameBase::Update(elapseSeconds, realElapseSeconds); }

 private:
  [[maybe_unused]] float m_ElapseSeconds = 0.0f;  // kept as the run controller declares it; unused
};

}  // namespace Quellar
