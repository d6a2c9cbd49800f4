// The run controller on the real car: set-up and launch, fuel, landing, rest, props and boosts,
// the ground streaming routine and the reset at the end of a run.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/vehicle/ground_material_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/formula/calculator_utility.h"
#include "game/run/game_events.h"
#include "game/run/prop.h"
#include "run_fixture.h"

namespace run_test {

using Quellar::CarSkill;
using Quellar::GameBase;
using Quellar::GameBaseTestAccess;

// ---------------------------------------------------------------- set-up and launch

TEST_F(RunFixture, LaunchVelocityComesFromTheForceFormulaAndTheAim) {
  Road(2);
  // The level is stored before Start, so the force the run works out and the one calculated below
  // for comparison both come from level 3.
  svc.setting->SetInt("ForceLevel", 3);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 70));
  // An aim of 30 lies outside the perfect window and reaches the run as a sideways angle of 10, a
  // third of the aim.
  Start(car, 30.0f);
  // The shipped forceCalculator at level 3.
  float force = static_cast<float>(Quellar::CalculatorUtility::Calculator(svc.config->ForceCalculator()));
  // A force of zero would make the comparisons below pass without proving anything.
  ASSERT_GT(force, 0.0f);
  EXPECT_FLOAT_EQ(game.NowForce(), force);
  EXPECT_FALSE(game.IsPerfect());
  EXPECT_NEAR(game.ChooseZXAngle(), 10.0f, 1e-4f);
  // The expected vector comes from the game's own static function. What is checked is that the run
  // feeds it the level's force, 45 degrees and the reduced aim of 10, not the formula inside it.
  Vector3 expected = GameBase::LaunchVelocity(force, 45.0f, 10.0f);
  EXPECT_NEAR(game.Focre().x, expected.x, 1e-3f);
  EXPECT_NEAR(game.Focre().y, expected.y, 1e-3f);
  EXPECT_NEAR(game.Focre().z, expected.z, 1e-3f);
  EXPECT_EQ(svc.setting->GetInt("TaskFinishType4", 0), 0);
  EXPECT_FALSE(hud.Has("ShowPerfect"));

  // The run-up pushes the car to the kick line; the kick sets the launch velocity once.
  for (int i = 0; i < 120 && !game.AddedForce(); ++i) RunFrames(1);
  // The loop stops at the first frame that reports the kick, or after 120 frames without one.
  // Stopping there matters, because the velocity below is compared with the launch value before
  // gravity and drag have had time to change it much.
  ASSERT_TRUE(game.AddedForce());
  EXPECT_EQ(game.RunState(), Quellar::CarRunState::Jump);
  Vector3 v = car->CachedRigidbody()->Velocity();
  EXPECT_NEAR(v.y, expected.y, 2.0f);  // one frame of gravity and drag since
  EXPECT_GT(v.z, expected.z * 0.9f);
}

TEST_F(RunFixture, TheFirstRunAndThePerfectStartCarAlwaysStartPerfect) {
  // The first two rows aim far off at 40 and are still perfect, one through the first run and one
  // through skill 8. The last two bracket the edge of the window for an ordinary car: -2.9 is
  // inside, -3.1 is outside.
  struct Case {
    int skill;
    float angle;
    bool firstRun;
    bool perfect;
  } cases[] = {{0, 40.0f, true, true}, {8, 40.0f, false, true}, {0, -2.9f, false, true}, {0, -3.1f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skill * 1000 + static_cast<int>(c.angle * 10));
    Quellar::Car* car = CarWithSkill(c.skill, Vector3(0, 0.6f, 70));
    // The settings live on from case to case, so the counter is compared with its value before
    // this start. Over the four rows it goes 0, 1, 2, 3 and stays at 3.
    int before = svc.setting->GetInt("TaskFinishType4", 0);
    // Without this, a banner from an earlier case would still be found in the last one, which
    // expects none.
    hud.lines.clear();
    Start(car, c.angle, c.firstRun);
    EXPECT_EQ(game.IsPerfect(), c.perfect);
    EXPECT_EQ(svc.setting->GetInt("TaskFinishType4", 0), before + (c.perfect ? 1 : 0));
    EXPECT_EQ(hud.Has("ShowPerfect"), c.perfect);  // the banner comes with the release
    EXPECT_EQ(svc.setting->GetInt("Guide_1", 0), 1);
    if (c.perfect) {
      // A perfect start drops the player's aim altogether: even the 40 of the first two rows ends
      // as exactly 0.
      EXPECT_EQ(game.ChooseZXAngle(), 0.0f);
      // The shipped forceCalculator at level 0, times 1.1.
      float force = static_cast<float>(Quellar::CalculatorUtility::Calculator(svc.config->ForceCalculator()));
      EXPECT_NEAR(game.NowForce(), force * 1.1f, 1e-4f);
    }
    // The run is shut down while its car still exists. Only then is the car destroyed and the
    // world stepped, so the next case begins with a car of its own. The other table-driven tests
    // here end their cases in the same order.
    game.Shutdown();
    world.Destroy(car->GetGameObject());
    world.Step(1.0 / 60.0);
  }
}

TEST_F(RunFixture, SandIsGentleOnlyForTheSandCar) {
  auto* grounds = services->AddComponent<engine::GroundMaterialManager>();
  // Both materials begin with a drag of 0, so a different value for sand can only come from
  // Initialize, and the unchanged road shows that other materials are left alone.
  grounds->GroundMaterials().push_back({"Sand", 0.0f, 1.0f});
  grounds->GroundMaterials().push_back({"Road", 0.0f, 1.0f});
  // The sand car goes first on purpose: the second pass then has to replace the 0.1 it left in the
  // shared material with 0.3, which shows that the gentle value does not stick.
  for (int skill : {1, 0}) {
    Quellar::Car* car = CarWithSkill(skill, Vector3(0, 0.6f, 70));
    game.Initialize(0, car);
    EXPECT_FLOAT_EQ(grounds->Find("Sand")->drag, skill == 1 ? 0.1f : 0.3f);
    EXPECT_FLOAT_EQ(grounds->Find("Road")->drag, 0.0f);
    game.Shutdown();
    world.Destroy(car->GetGameObject());
    world.Step(1.0 / 60.0);
  }
}

// ---------------------------------------------------------------- services

TEST_F(RunFixture, AMissingServiceIsOneClearErrorAndTheRunDoesNotStart) {
  using Access = Quellar::GameEntryTestAccess;
  // Each row pairs the name expected in the error message with a function that takes that one
  // service away. The lambdas capture nothing, which is what lets them convert to plain function
  // pointers.
  struct Case {
    const char* name;
    void (*clear)();
  } cases[] = {
      {"Setting", [] { Access::SetSetting(nullptr); }},     {"Config", [] { Access::SetConfig(nullptr); }},
      {"Base", [] { Access::SetBase(nullptr); }},           {"SDK", [] { Access::SetSDK(nullptr); }},
      {"Sound", [] { Access::SetSound(nullptr); }},         {"UI", [] { Access::SetUI(nullptr); }},
      {"Scene", [] { Access::SetScene(nullptr); }},         {"DataTable", [] { Access::SetDataTable(nullptr); }},
      {"Event", [] { Access::SetEvent(nullptr); }},         {"Entity", [] { Access::SetEntity(nullptr); }},
  };
  Road(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 70));
    // A run of the same controller is still set up: it goes with the services it had.
    game.Initialize(30.0f, car);
    ASSERT_TRUE(game.Running());
    c.clear();
    // The capture starts after the first, successful set-up, so the single line expected below
    // belongs to the refused one.
    LogCapture log;
    game.Initialize(30.0f, car);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(std::string("The run can not start: the game has no ") + c.name + " service."),
              std::string::npos)
        << log.lines[0];
    EXPECT_FALSE(game.Running());
    EXPECT_EQ(game.MyCar(), nullptr);
    // The count is read from the fixture's own pointer, so it also works in the row where the
    // Event service has been taken from the game. Zero means the earlier run's subscription is
    // gone even then.
    EXPECT_EQ(svc.event->Count(Quellar::PropEventArgs::EventId), 0);
    RunFrames(90);  // nothing releases or drives the car
    EXPECT_FALSE(game.AddedForce());
    EXPECT_NEAR(car->GetTransform().Position().z, 70.0f, 1.0f);
    // Shutting down a run that never started must be harmless and add no second error line.
    game.Shutdown();
    EXPECT_EQ(log.lines.size(), 1u);

    // With the service back the next set-up starts the run.
    PublishServices();
    Start(car);
    EXPECT_TRUE(game.Running());
    EXPECT_FALSE(game.DialogShowed());
    game.Shutdown();
    world.Destroy(car->GetGameObject());
    world.Step(1.0 / 60.0);
  }
}

TEST_F(RunFixture, TheRunHearsItsEventsThroughTheEventServiceOnlyWhileItIsSetUp) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 300));
  Start(car);
  svc.setting->SetInt("GameMoney", 1000);
  // Type 3 is worth 500, which takes the balance from 1000 to 1500 once the event is delivered.
  auto coin = std::make_shared<Quellar::PropData>(0, 3);
  svc.event->Fire(nullptr, std::make_shared<Quellar::PropEventArgs>(coin));
  // The value lies outside the range of -1 to 1 on purpose, to show that the run limits what
  // arrives in the event and does not rely on the sender having done it.
  svc.event->Fire(nullptr, std::make_shared<Quellar::UserUpSpeedEventArgs>(-3.0f));
  EXPECT_EQ(Money(), 1000);  // queued until the service delivers
  DeliverEvents();
  EXPECT_EQ(Money(), 1500);
  EXPECT_EQ(game.NowDir(), -1.0f);  // clamped
  svc.event->Fire(nullptr, std::make_shared<Quellar::GameOverEventArgs>());
  DeliverEvents();
  EXPECT_TRUE(game.GameOver());

  game.Shutdown();
  for (int id : {Quellar::PropEventArgs::EventId, Quellar::UserUpSpeedEventArgs::EventId,
                 Quellar::GameOverEventArgs::EventId, Quellar::AnimationFrameEvnetArgs::EventId})
    EXPECT_EQ(svc.event->Count(id), 0) << id;
  // The same coin is fired again after Shutdown. With nobody subscribed the balance has to stay at
  // 1500; a handler left behind would make it 2000.
  svc.event->Fire(nullptr, std::make_shared<Quellar::PropEventArgs>(coin));
  DeliverEvents();
  EXPECT_EQ(Money(), 1500);
}

TEST_F(RunFixture, TheRunAsksTheSceneServiceForTheGroundUnderAndAheadOfTheCarOnce) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 70));
  Start(car);
  // The list of scenes still loading serves as the record of requests, so a request shows up here
  // without any ground having to finish loading.
  auto asked = [&] { return svc.scene->GetLoadingSceneAssetNames(); };
  const std::vector<std::string> start{Quellar::GroundStreamer::SceneAsset(1), Quellar::GroundStreamer::SceneAsset(2)};
  EXPECT_EQ(asked(), start);
  // Further along the next segment is asked for; what is asked already is not asked again.
  GameBaseTestAccess::SkipLaunch(game);
  // Segments are 500 long, so z = 700 is in the second one. The run now wants segments 2 and 3, of
  // which 2 was already requested at the start, and only 3 may be added.
  car->GetTransform().SetPosition(Vector3(0, 0.6f, 700));
  LogCapture log;
  // Two frames, so that the second has the chance to ask again for what the first requested.
  RunFrames(2);
  std::vector<std::string> more = start;
  more.push_back(Quellar::GroundStreamer::SceneAsset(3));
  EXPECT_EQ(asked(), more);
  EXPECT_FALSE(log.Contains("is being loaded"));
}

// ---------------------------------------------------------------- per frame

TEST_F(RunFixture, FuelBurnsOnlyOnTheGroundPastTwoHundred) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 150));
  Start(car);
  GameBaseTestAccess::SkipLaunch(game);
  // The first number is the fuel time left and the second the full tank, so this is a full tank of
  // 10 seconds.
  GameBaseTestAccess::SetOilTime(game, 10, 10);
  RunFrames(30);  // settles on its wheels, short of z = 200
  ASSERT_FALSE(car->IsAir());
  EXPECT_FLOAT_EQ(game.OilTime(), 10.0f);

  car->GetTransform().SetPosition(Vector3(0, 0.6f, 300));
  // Moving the car does not change its speed, so the velocity is cleared to begin this part from
  // rest.
  car->CachedRigidbody()->SetVelocity(Vector3(0.0f));
  RunFrames(10);
  float burnt = 10.0f - game.OilTime();
  EXPECT_GT(burnt, 0.0f);
  // Ten frames can burn at most 10/60 s, and the extra half frame is tolerance. The lower bound is
  // just zero, because frames in which the car is still settling from the move may burn nothing.
  EXPECT_LT(burnt, 10.5f / 60.0f);

  // Lifted into the air, nothing burns.
  float before = game.OilTime();
  car->GetTransform().SetPosition(Vector3(0, 40, 300));
  RunFrames(3);
  // Equality with the value read just before the lift means that not even one of the three
  // airborne frames burnt fuel.
  EXPECT_FLOAT_EQ(game.OilTime(), before);
}

TEST_F(RunFixture, TheGaugeTurnsYellowAtSixtyPercentAndHandsOverToTheLowFuelDisplayAtTwenty) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.04f, 300));
  Start(car);
  GameBaseTestAccess::SkipLaunch(game);
  RunFrames(20);
  ASSERT_FALSE(car->IsAir());
  // The extra 0.1 is burnt by the Update that follows: 6.1 - 0.1 leaves 6.0 of 10, exactly the 60
  // percent mark. Update is called directly, so the step length is known and no physics step can
  // lift the wheels in between.
  GameBaseTestAccess::SetOilTime(game, 6.0f + 0.1f, 10);
  game.Update(0.1f, 0.1f);
  EXPECT_NEAR(hud.oilFill, 0.6f, 1e-4f);
  EXPECT_NEAR(hud.oilColor.x, 1.0f, 1e-3f);
  // The green part is 210/255, which with full red gives the yellow.
  EXPECT_NEAR(hud.oilColor.y, 0.8235294f, 1e-3f);
  EXPECT_FALSE(hud.Has("UpdateOil"));
  // The same trick for the lower mark: 2.1 - 0.1 leaves 2.0 of 10, which is 20 percent.
  GameBaseTestAccess::SetOilTime(game, 2.0f + 0.1f, 10);
  game.Update(0.1f, 0.1f);
  EXPECT_TRUE(hud.Has("UpdateOil"));
  // With the tank already empty, a further 0.1 s must cut the throttle and leave the gauge at
  // exactly 0, not below it.
  GameBaseTestAccess::SetOilTime(game, 0.0f, 10);
  game.Update(0.1f, 0.1f);
  EXPECT_EQ(car->VehicleController()->ThrottleInput(), 0.0f);
  EXPECT_EQ(hud.oilFill, 0.0f);
}

TEST_F(RunFixture, LandingIsTheFirstGroundContactLowDown) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 30, 300));
  Start(car);
  // Cleared after Start, so that the 1 found later can only have been written by the landing.
  svc.setting->SetInt("Guide_2", 0);
  GameBaseTestAccess::SkipLaunch(game);
  RunFrames(2);  // high up: no landing, however the wheels are
  EXPECT_FALSE(hud.Has("ShowObject Noun"));
  // The car gets up to 300 frames, five seconds, to come down. The loop ends at the first frame
  // that shows the wheel, so the height and air state below are those of the landing itself.
  for (int i = 0; i < 300 && !hud.Has("ShowObject Noun"); ++i) RunFrames(1);
  EXPECT_TRUE(hud.Has("ShowObject Noun"));
  EXPECT_FALSE(car->IsAir());
  EXPECT_LT(car->GetTransform().Position().y, 10.0f);
  EXPECT_EQ(svc.setting->GetInt("Guide_2", 0), 1);
  auto* air = car->GetGameObject()->FindChild("Particles/AirParticle")->GetComponent<engine::ParticleSystem>();
  EXPECT_FALSE(air->IsPlaying());
  // Only once.
  hud.lines.clear();
  RunFrames(10);
  EXPECT_FALSE(hud.Has("ShowObject Noun"));
}

TEST_F(RunFixture, TheSteeringGuideWaitsForTheLandingAfterTheFlight) {
  Road(2);
  // Starting low at z = 10 lets the car touch the road during the run-up, well before the kick.
  // This is the contact that must show the steering wheel without opening the guide.
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 2, 10));
  Start(car, 0.0f);
  svc.setting->SetInt("Guide_2", 0);
  // The run-up: the wheels meet the road long before the kick.
  for (int i = 0; i < 300 && !hud.Has("ShowObject Noun"); ++i) RunFrames(1);
  ASSERT_TRUE(hud.Has("ShowObject Noun")) << "the run-up's ground contact shows the wheel";
  ASSERT_LT(car->GetTransform().Position().z, 80.0f) << "still before the kick";
  EXPECT_EQ(svc.setting->GetInt("Guide_2", 0), 0) << "the run-up is not where the player first steers";

  // The flight comes down on the road: that landing opens the guide.
  GameBaseTestAccess::SkipLaunch(game);
  car->GetTransform().SetPosition(Vector3(0, 30, 300));
  car->GetGameObject()->GetComponent<engine::Rigidbody>()->SetVelocity(Vector3(0.0f));
  // The loop watches the setting and not the wheel's HUD line, because that line is already in the
  // list from the run-up and would end the wait at once.
  for (int i = 0; i < 300 && svc.setting->GetInt("Guide_2", 0) == 0; ++i) RunFrames(1);
  EXPECT_EQ(svc.setting->GetInt("Guide_2", 0), 1);
  EXPECT_FALSE(car->IsAir());
  EXPECT_LT(car->GetTransform().Position().y, 10.0f);
}

TEST_F(RunFixture, TheRunEndsWhenTheCarHasRestedHalfASecondPastOneHundred) {
  // The rows hold the resting place, the stored best and the expected sign. Beating the best gives
  // Lupai1, while equalling it at 300 gives Lupai2 just as missing it by one does. At z = 90 the
  // car rests too, but short of 100, so the run goes on.
  struct Case {
    float z;
    int best;
    bool ends;
    const char* sign;
  } cases[] = {{300, 0, true, "Lupai1"}, {300, 300, true, "Lupai2"}, {300, 301, true, "Lupai2"}, {90, 0, false, ""}};
  Road(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z + c.best);
    Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, c.z));
    svc.setting->SetInt("GameMAXDis", c.best);
    hud.lines.clear();
    Start(car);
    GameBaseTestAccess::SkipLaunch(game);
    // With an empty tank nothing drives the car, so it can come to rest near where it was placed.
    GameBaseTestAccess::SetOilTime(game, 0, 10);  // coasting
    // 150 frames are 2.5 s, enough for the car to settle and then rest for the required half
    // second.
    RunFrames(150);
    EXPECT_EQ(game.DialogShowed(), c.ends);
    if (c.ends) {
      EXPECT_TRUE(hud.Has(std::string("PlayAnimator Lupai ") + c.sign));
      EXPECT_TRUE(hud.Has("ShowObject Lupai"));
      // The sound goes with the sign: 20003 for Lupai1 and 20004 for Lupai2.
      EXPECT_TRUE(hud.Has(std::string("PlayUISound ") + (std::string(c.sign) == "Lupai1" ? "20003" : "20004")));
      EXPECT_TRUE(hud.Has("HideObject Noun"));
    }
    game.Shutdown();
    world.Destroy(car->GetGameObject());
    world.Step(1.0 / 60.0);
  }
}

TEST_F(RunFixture, GameOverRecordsTheBestAndThePerRunTaskMaxima) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 734.5f));
  svc.setting->SetInt("GameMAXDis", 734);
  // The stored maximum of 1 is lower than the two hits that follow. The result of 2 tells a
  // maximum from a running total, which would give 3.
  svc.setting->SetInt("TaskFinishType2", 1);
  Start(car);
  auto carData = std::make_shared<Quellar::PropData>(0, 100);
  // No protection and no special skill, so each contact below counts as an ordinary car hit.
  GameBaseTestAccess::SetInvincibleTime(game, 0);
  game.OnEventProp(nullptr, Quellar::PropEventArgs(carData));
  game.OnEventProp(nullptr, Quellar::PropEventArgs(carData));
  // The place is set again right before the end, so the distance is exactly 734.5. It is stored as
  // the whole number 734, which is why the best looks unchanged even though it was written.
  car->GetTransform().SetPosition(Vector3(0, 0.6f, 734.5f));
  game.OnGameOver(nullptr, Quellar::GameOverEventArgs());
  EXPECT_TRUE(game.GameOver());
  EXPECT_EQ(svc.setting->GetInt("GameMAXDis", 0), 734);
  EXPECT_TRUE(hud.Has("UpdataMixDis 734"));  // 734 < 734.5: written again and shown
  EXPECT_EQ(svc.setting->GetInt("TaskFinishType2", 0), 2);
  // No pad was touched in this run, so this maximum stays at 0.
  EXPECT_EQ(svc.setting->GetInt("TaskFinishType3", 0), 0);
  EXPECT_EQ(hud.nowDis, 0);
  EXPECT_TRUE(hud.Has("HideObject Lupai"));
}

// ---------------------------------------------------------------- props

class PropEffectTest : public RunFixture {
 protected:
  // Builds a prop of the given type by hand, with the tag that map objects carry. Its data must be
  // set before Touch, which passes that data on to the run.
  Quellar::Prop* MakeProp(int type, Vector3 position) {
    auto* g = world.CreateObject("Prop" + std::to_string(type));
    g->SetTag("MapObject");
    g->GetTransform().SetPosition(position);
    auto* p = g->AddComponent<Quellar::Prop>();
    p->SetPropData(std::make_shared<Quellar::PropData>(0, type));
    return p;
  }
  // Calls the handler directly and not through the event service, so the effects can be checked at
  // once, without waiting for delivery. The prop goes along as the sender, which lets the run move
  // it away.
  void Touch(Quellar::Prop* p) { game.OnEventProp(p, Quellar::PropEventArgs(p->GetPropData())); }
};

TEST_F(PropEffectTest, EachKindChangesTheBalancesAsItShould) {
  // Some types depend on protection. Type 4 gives nothing to an unprotected car, but 5000 with
  // invincible time left or with skill 4. Type 100 wrecks a car with skill 7 and pays 500, yet
  // with invincible time left the same car gets the ordinary 50 and a counted hit. Type 101 pays
  // 50 like 100 but is not counted as a hit.
  struct Case {
    int type;
    int skill;
    float invincible;
    int money;
    int diamonds;
    bool movedAway;
    int hitCars;
    int pads;
    bool wrecked;
    const char* reported;  // the native call the contact makes, "" for none
  } cases[] = {
      {3, 0, 0, 500, 0, false, 0, 0, false, "bonus(500, 4)"},
      {4, 0, 0, 0, 0, false, 0, 0, false, ""},
      {4, 0, 5, 5000, 0, true, 0, 0, false, "bonus(5000, 5)"},
      {4, 4, 0, 5000, 0, true, 0, 0, false, "bonus(5000, 5)"},
      {100, 0, 0, 50, 0, true, 1, 0, false, ""},
      {101, 0, 0, 50, 0, true, 0, 0, false, ""},
      {100, 7, 0, 500, 0, false, 0, 0, true, ""},
      {100, 7, 5, 50, 0, true, 1, 0, false, ""},
      {30000, 0, 0, 0, 1, true, 0, 0, false, "onEvent(66000, \"1\")"},
      {2, 0, 0, 0, 0, true, 0, 0, false, ""},
      {205, 0, 0, 0, 0, false, 0, 1, false, ""},
      {999, 0, 0, 0, 0, false, 0, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.skill);
    Quellar::Car* car = CarWithSkill(c.skill, Vector3(0, 0.6f, 300));
    Start(car);
    // Balances and task counters are set after Start and again in each case, so the differences
    // below come from this one contact.
    svc.setting->SetInt("GameMoney", 1000);
    svc.setting->SetInt("GameDiamond", 3);
    svc.setting->SetInt("TaskFinishType5", 0);
    svc.setting->SetInt("TaskFinishType1", 0);
    GameBaseTestAccess::SetInvincibleTime(game, c.invincible);
    GameBaseTestAccess::SetGameTime(game, 10);
    Quellar::Prop* p = MakeProp(c.type, Vector3(2, 1, 320));
    // Drops whatever native calls came before, so the list compared below holds just those of the
    // contact. Comparing whole lists also catches an unexpected extra call.
    native->ClearCalls();
    Touch(p);
    std::vector<std::string> expectedCalls;
    if (*c.reported) expectedCalls.emplace_back(c.reported);
    EXPECT_EQ(native->Texts(), expectedCalls);
    EXPECT_EQ(Money() - 1000, c.money);
    EXPECT_EQ(svc.setting->GetInt("GameDiamond", 0) - 3, c.diamonds);
    // A prop that is used up is moved to x = -1000, not destroyed. It starts at x = 2, so the
    // comparison is true only if the contact moved it.
    EXPECT_EQ(p->GetTransform().Position().x == -1000.0f, c.movedAway);
    EXPECT_EQ(game.HitCarCount(), c.hitCars);
    EXPECT_EQ(svc.setting->GetInt("TaskFinishType5", 0), c.hitCars);
    EXPECT_EQ(game.SpeedUpCount(), c.pads);
    EXPECT_EQ(svc.setting->GetInt("TaskFinishType1", 0), c.pads);
    // A wrecked car shows as its object being switched off, and its fuel is gone as well.
    EXPECT_EQ(!car->GetGameObject()->ActiveSelf(), c.wrecked);
    if (c.wrecked) {
      EXPECT_EQ(game.OilTime(), 0.0f);
    }
    if (c.type == 2) {
      EXPECT_FLOAT_EQ(game.InvincibleTime(), 10.0f);
    }
    if (c.money > 0) {
      // The line carries the new total and then the amount gained, for example "UpdataMoney 1500
      // 500" for type 3.
      EXPECT_TRUE(hud.Has("UpdataMoney " + std::to_string(1000 + c.money) + " " + std::to_string(c.money)));
    }
    game.Shutdown();
    world.Destroy(car->GetGameObject());
    world.Destroy(p->GetGameObject());
    world.Step(1.0 / 60.0);
  }
}

TEST_F(PropEffectTest, APropTouchedAfterTheEndAndBeforeShutdownStillCounts) {
  struct Case {
    int type;
    int money;
    int diamonds;
  } cases[] = {{3, 500, 0}, {101, 50, 0}, {30000, 0, 1}};
  Road(2);
  // Each type is tried in both stages after the end: with just the road sign up, and with the
  // game-over event handled as well.
  for (bool rewardTaken : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type * 10 + (rewardTaken ? 1 : 0));
      Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 300));
      Start(car);
      GameBaseTestAccess::SkipLaunch(game);
      GameBaseTestAccess::SetOilTime(game, 0, 10);
      RunFrames(150);  // at rest: the road sign is up
      ASSERT_TRUE(game.DialogShowed());
      if (rewardTaken) {
        game.OnGameOver(nullptr, Quellar::GameOverEventArgs());
        ASSERT_TRUE(game.GameOver());
      }
      // Set only now, after the run has ended, so nothing the ending did to the balances enters
      // the differences.
      svc.setting->SetInt("GameMoney", 1000);
      svc.setting->SetInt("GameDiamond", 3);
      Quellar::Prop* p = MakeProp(c.type, Vector3(0, 1, 305));
      Touch(p);
      EXPECT_EQ(Money() - 1000, c.money);
      EXPECT_EQ(svc.setting->GetInt("GameDiamond", 0) - 3, c.diamonds);
      game.Shutdown();
      world.Destroy(car->GetGameObject());
      world.Destroy(p->GetGameObject());
      world.Step(1.0 / 60.0);
    }
  }
}

TEST_F(PropEffectTest, PadsWithinHalfASecondCountOnceAndAPadPushesForward) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 300));
  Start(car);
  GameBaseTestAccess::SkipLaunch(game);
  RunFrames(20);
  // A pad's type less 200 picks its entry in the speed table: 209 uses entry 9, the one compared
  // below.
  Quellar::Prop* pad = MakeProp(209, Vector3(0, 0, 310));
  GameBaseTestAccess::SetGameTime(game, 10.0f);
  float vz = car->CachedRigidbody()->Velocity().z;
  Touch(pad);
  // 0.4 s after the first touch is inside the half second and is not counted. The touch at 11.0 is
  // a full second after the counted one and 0.6 s after the ignored one, so it counts by either
  // measure.
  GameBaseTestAccess::SetGameTime(game, 10.4f);
  Touch(pad);
  EXPECT_EQ(game.SpeedUpCount(), 1);
  RunFrames(2);  // the push comes in the next frame
  // The gain only has to reach 80 percent of the table value, which leaves room for what the car
  // loses in the two frames.
  EXPECT_GT(car->CachedRigidbody()->Velocity().z, vz + svc.config->SpeedUpV()[9] * 0.8f);
  GameBaseTestAccess::SetGameTime(game, 11.0f);
  Touch(pad);
  EXPECT_EQ(game.SpeedUpCount(), 2);
  EXPECT_EQ(pad->GetTransform().Position().z, 310.0f);  // pads stay
}

TEST_F(PropEffectTest, APropReportsOnceWhileTheCarStaysInsideAndAgainAfterItLeft) {
  Quellar::Prop* p = MakeProp(3, Vector3(0, 1, 0));
  // The trigger collider is added before the first step, so the prop finds it when it starts and
  // can switch it on and off with its visibility.
  auto* trigger = p->GetGameObject()->AddComponent<engine::BoxCollider>();
  trigger->SetIsTrigger(true);
  world.Step(1.0 / 60.0);  // started: asleep until a camera sees it
  EXPECT_FALSE(p->NowVisible());
  EXPECT_FALSE(trigger->Enabled());
  p->OnBecameVisible();
  EXPECT_TRUE(trigger->Enabled());

  auto* other = world.CreateObject("NotACar");
  auto* otherCollider = other->AddComponent<engine::BoxCollider>();
  p->OnTriggerEnter(*otherCollider);
  EXPECT_FALSE(p->Collided());  // only the car's layers count
  // Layer 13 is one of those that count as the car. The same collider was ignored a moment ago, so
  // the layer alone makes the difference.
  other->SetLayer(13);
  p->OnTriggerEnter(*otherCollider);
  EXPECT_TRUE(p->Collided());
  // A second enter without an exit leaves the flag set. Only the exit clears it, and from then on
  // the prop can report again.
  p->OnTriggerEnter(*otherCollider);
  EXPECT_TRUE(p->Collided());
  p->OnTriggerExit(*otherCollider);
  EXPECT_FALSE(p->Collided());

  // Reset: back to where it started, asleep.
  p->GetTransform().SetPosition(Vector3(-1000, -1000, -1000));
  p->Reset();
  EXPECT_EQ(p->GetTransform().LocalPosition(), Vector3(0, 1, 0));
  EXPECT_FALSE(trigger->Enabled());
}

TEST_F(PropEffectTest, ThePerfectStartBoostComesOnceAtTheFirstGroundContactPastOneHundred) {
  Road(2);
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 300));
  Start(car, 0.0f);  // a perfect aim
  ASSERT_TRUE(game.IsPerfect());
  GameBaseTestAccess::SkipLaunch(game);
  // Stops at the first frame in which the boost is counted, so the invincible time and the speed
  // below are read right after it.
  for (int i = 0; i < 60 && game.UserUpSpeedTimes() == 0; ++i) RunFrames(1);
  EXPECT_EQ(game.UserUpSpeedTimes(), 1);
  // Rounded because the time may already have run down by a few frames from 10.
  EXPECT_FLOAT_EQ(std::round(game.InvincibleTime()), 10.0f);
  EXPECT_TRUE(hud.Has("PlayAnimator BoostText BoostText"));
  float vz = car->CachedRigidbody()->Velocity().z;
  // One second covers the 0.8 s delay, so the speed read before the loop of frames is from before
  // the push and the one after it includes the push.
  RunFrames(60);  // 0.8 s later the push
  EXPECT_GT(car->CachedRigidbody()->Velocity().z, vz + 20.0f);
  // Two more seconds on the road: further ground contact must not bring a second boost.
  RunFrames(120);
  EXPECT_EQ(game.UserUpSpeedTimes(), 1);
}

// ---------------------------------------------------------------- ground streaming

class StreamingTest : public RunFixture {
 protected:
  // Builds a stand-alone ground without loading scenes: one object per segment at z = 500, 1000
  // and so on, with three tiles at x = -500, 0 and 500. Register takes numbers from 1, while
  // Segments() and Columns() are indexed from 0, so index 0 is the segment at z = 500.
  void Segments() {
    for (int i = 0; i < game.Ground().Size(); ++i) {
      auto* seg = world.CreateObject("Ground" + std::to_string(i + 1));
      seg->GetTransform().SetPosition(Vector3(0, 0, 500.0f * static_cast<float>(i + 1)));
      for (int t = 0; t < 3; ++t) {
        auto* tile = world.CreateObject("Tile" + std::to_string(t), seg);
        tile->GetTransform().SetLocalPosition(Vector3(500.0f * static_cast<float>(t - 1), 0, 0));
      }
      game.Ground().Register(i + 1, seg);
    }
  }
  /// A streaming pass from where the car stands, run to its end.
  int Pass() {
    // The routine runs up to its first pause inside this call, so the first tile moves before any
    // frame is counted. A pass that moves nothing ends here and returns 0; one that moves six
    // tiles returns 6. The limit of 50 keeps a routine that never ends from hanging the test.
    svc.base->StartRoutine(game.NowXindexSet());
    int frames = 0;
    while (game.NowXIndexSetting() && frames < 50) {
      world.Step(1.0 / 60.0);
      ++frames;
    }
    return frames;
  }
  // Reads the world position, so a move of the segment and a move of the tile within it both show.
  float TileZ(int segment, int tile) {
    return game.Ground().Segments()[static_cast<size_t>(segment)]->GetChild(tile)->GetTransform().Position().z;
  }
  float TileX(int segment, int tile) {
    return game.Ground().Segments()[static_cast<size_t>(segment)]->GetChild(tile)->GetTransform().Position().x;
  }
};

TEST_F(StreamingTest, TheSegmentSevenBehindMovesAheadOneTilePerFrame) {
  Segments();
  Quellar::Car* car = CarWithSkill(0, Vector3(0, 0.6f, 3800));  // g = 7
  game.Initialize(0, car);
  car->GetTransform().SetPosition(Vector3(0, 0.6f, 3800));
  svc.base->StartRoutine(game.NowXindexSet());
  EXPECT_EQ(TileZ(0, 0), 4500.0f);  // (7 + 8) x 500 - 3000
  EXPECT_EQ(TileZ(0, 1), 500.0f);   // the next tile waits for the next frame
  world.Step(1.0 / 60.0);
  EXPECT_EQ(TileZ(0, 1), 4500.0f);
  EXPECT_EQ(TileZ(0, 2), 500.0f);
  // The first of these steps moves the last tile, and the second lets the routine finish and clear
  // its flag.
  world.Step(1.0 / 60.0);
  world.Step(1.0 / 60.0);
  EXPECT_FALSE(game.NowXIndexSetting());
  for (int t = 0; t < 3; ++t) EXPECT_EQ(TileZ(0, t), 4500.0f);
  // The segment after the recycled one is only six behind and must stay.
  EXPECT_EQ(TileZ(1, 0), 1000.0f);
  // A second pass from the same place moves nothing.
  EXPECT_EQ(Pass(), 0);
}

TEST_F(StreamingTest, DriftingAcrossAColumnMovesTheOuterTileOfTheCurrentAndNextSegment) {
  Segments();
  // Columns are 500 wide and centred on multiples of 500, so 260 is just past the border at 250
  // and belongs to column 1.
  Quellar::Car* car = CarWithSkill(0, Vector3(260, 0.6f, 1200));  // segment 2, X = 1
  game.Initialize(0, car);
  car->GetTransform().SetPosition(Vector3(260, 0.6f, 1200));
  Pass();
  for (int seg : {2, 3}) {
    // The tile at x = -500 jumps three columns to 1000, while the other two stay at 0 and 500. The
    // three are then centred on 500, the car's column.
    EXPECT_EQ(TileX(seg, 0), 1000.0f);
    EXPECT_EQ(TileX(seg, 1), 0.0f);
    EXPECT_EQ(game.Ground().Columns()[static_cast<size_t>(seg)], 1);
  }
  // The segment behind the car keeps its tiles and its column.
  EXPECT_EQ(TileX(1, 0), -500.0f);
  EXPECT_EQ(game.Ground().Columns()[1], 0);

  // A jump of three columns to the left moves three tiles on each of the two segments.
  car->GetTransform().SetPosition(Vector3(-1000, 0.6f, 1200));  // X = -2
  // From column 1 to -2 is three moves on each of two segments, one tile per frame, which makes
  // six frames.
  EXPECT_EQ(Pass(), 6);
  for (int seg : {2, 3}) {
    EXPECT_EQ(game.Ground().Columns()[static_cast<size_t>(seg)], -2);
    float xs[3] = {TileX(seg, 0), TileX(seg, 1), TileX(seg, 2)};
    // Which tile ends up in which place depends on the order of the moves. Only the set of
    // positions matters, three in a row around -1000, so they are sorted first.
    std::sort(xs, xs + 3);
    EXPECT_EQ(xs[0], -1500.0f);
    EXPECT_EQ(xs[1], -1000.0f);
    EXPECT_EQ(xs[2], -500.0f);
  }
}

TEST_F(StreamingTest, NoSidewaysRecyclingOnTheFirstSegment) {
  Segments();
  // x = 600 would be column 1 on a later segment. With z = 300 the segment index is 0, and there
  // the tiles must stay as they are.
  Quellar::Car* car = CarWithSkill(0, Vector3(600, 0.6f, 300));  // c = 0
  game.Initialize(0, car);
  car->GetTransform().SetPosition(Vector3(600, 0.6f, 300));
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(TileX(0, 0), -500.0f);
  EXPECT_EQ(TileX(1, 0), -500.0f);
}

TEST_F(StreamingTest, ShutdownPutsTheGroundAndTheMapObjectsBackOnlyWithTheStartStretch) {
  Segments();
  Quellar::Car* car = CarWithSkill(0, Vector3(260, 0.6f, 3800));
  // The coin hangs under the middle tile of a segment that gets moved, so its own return must be
  // judged by its local position.
  auto* prop = world.CreateObject("Coin", game.Ground().Segments()[2]->GetChild(1));
  prop->SetTag("MapObject");
  prop->GetTransform().SetLocalPosition(Vector3(4, 1.3f, 20));
  auto* p = prop->AddComponent<Quellar::Prop>();
  // Starts the prop while it is still in its place, which is the place Reset returns it to.
  world.Step(1.0 / 60.0);
  // The order matters: Ground0 is created in the second round and stays in the world, so the round
  // without the start stretch has to come first.
  for (bool withStart : {false, true}) {
    SCOPED_TRACE(withStart);
    if (withStart) world.CreateObject("Ground0");
    game.Initialize(0, car);
    car->GetTransform().SetPosition(Vector3(260, 0.6f, 3800));
    Pass();
    // Moves the whole segment as well, so that Shutdown has both displaced tiles and a displaced
    // segment to put back.
    game.Ground().Segments()[2]->GetTransform().SetPosition(Vector3(0, 0, 9000));
    p->GetTransform().SetPosition(Vector3(-1000, -1000, -1000));
    game.Shutdown();
    EXPECT_EQ(TileZ(0, 0) == 500.0f, withStart);
    EXPECT_EQ(game.Ground().Segments()[2]->GetTransform().Position().z == 1500.0f, withStart);
    // This binds only in the round with Ground0, where the column must be 0. Without it both sides
    // are the same comparison and either value is accepted.
    EXPECT_EQ(game.Ground().Columns()[0] == 0, withStart || game.Ground().Columns()[0] == 0);
    // The props come back wherever the ground is.
    EXPECT_EQ(p->GetTransform().LocalPosition(), Vector3(4, 1.3f, 20));
  }
  // The last Shutdown ran with Ground0 present, so by now each segment must be back at column 0
  // with its tiles at -500, 0 and 500, including those the first round left displaced.
  for (size_t a = 0; a < game.Ground().Segments().size(); ++a) {
    EXPECT_EQ(game.Ground().Columns()[a], 0);
    for (int t = 0; t < 3; ++t)
      EXPECT_EQ(game.Ground().Segments()[a]->GetChild(t)->GetTransform().LocalPosition(),
                Vector3(500.0f * static_cast<float>(t - 1), 0, 0));
  }
}

}  // namespace run_test
