// Whole runs through the real game, headless, played by the autoplay bot: launch, flight, props,
// rest, reward, upgrades between runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "game/effects/pickup_fade.h"
#include "game/run/car.h"
#include "framework/procedure/procedure_component.h"
#include "game/run/game_base.h"
#include "game/run/prop.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Keys = Quellar::Constant::Setting;

namespace {

void PrintErrors(const Scenario& s) {
  int shown = 0;
  for (const std::string& e : s.Errors())
    if (shown++ < 20) std::printf("  error: %s\n", e.c_str());
}

/// The survival controller's road (kept between runs).
const GroundStreamer& SurvivalGround() {
  return GameEntry::Procedure()->GetProcedure<ProcedureMain>()->Game(GameMode::Survival)->Ground();
}

}  // namespace

TEST(RunBot, ThreeRunsInARowEarnMoneyAndDistance) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 3);
  bool done = s.RunUntil([&] { return bot->Finished(); }, 600.0);
  std::printf("%s\n", bot->Summary().c_str());
  PrintErrors(s);
  ASSERT_TRUE(done) << s.CurrentProcedureName();
  ASSERT_EQ(bot->Runs().size(), 3u);
  for (const auto& r : bot->Runs()) {
    EXPECT_GT(r.distance, 100) << "run " << r.run;
    EXPECT_GT(r.moneyAfter, r.moneyBefore) << "run " << r.run;
  }
  EXPECT_TRUE(bot->Runs()[0].perfect);  // the very first run always is
  EXPECT_EQ(s.SettingInt(Keys::GameMAXDis), std::max({bot->Runs()[0].distance, bot->Runs()[1].distance,
                                                      bot->Runs()[2].distance}));
  EXPECT_TRUE(s.Errors().empty());

  // Back on the ready screen the road is laid out as at the start and every prop is in its place.
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 5.0));
  int registered = 0;
  const GroundStreamer& ground = SurvivalGround();
  const auto& segments = ground.Segments();
  for (size_t a = 0; a < segments.size(); ++a) {
    if (!segments[a]) continue;
    ++registered;
    EXPECT_EQ(segments[a]->GetTransform().Position(), engine::Vector3(0, 0, 500.0f * static_cast<float>(a + 1)));
    EXPECT_EQ(ground.Columns()[a], 0);
  }
  EXPECT_GE(registered, 1);
  int props = 0;
  for (engine::GameObject* g : s.World().FindGameObjectsWithTag("MapObject"))
    if (auto* p = g->GetComponent<Prop>()) {
      ++props;
      EXPECT_EQ(g->GetTransform().LocalPosition(), p->DefPosition()) << g->Name();
    }
  EXPECT_GT(props, 50);
}

// During a run the ground far from the car and the props taken are switched off; when the run is
// over every tile and every prop is live again and back in its place (nothing stays hidden for the
// next run).
TEST(RunBot, SwitchedOffGroundAndPropsComeBackWhenTheRunEnds) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 8);  // a few runs before one leaves whole segments behind
  auto tiles = [] {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* segment : SurvivalGround().Segments())
      if (segment)
        for (engine::GameObject* tile : segment->Children()) out.push_back(tile);
    return out;
  };
  int offSeen = 0, movedAwayOff = 0;
  bool done = s.RunUntil(
      [&] {
        if (s.InProcedure<ProcedureMain>()) {
          for (engine::GameObject* t : tiles()) offSeen += !t->ActiveSelf();
          for (Prop* p : s.World().FindObjectsOfType<Prop>(true))
            movedAwayOff += !p->GetGameObject()->ActiveSelf() && p->GetTransform().Position().x == -1000.0f;
        }
        return bot->Finished();
      },
      900.0);
  PrintErrors(s);
  ASSERT_TRUE(done) << s.CurrentProcedureName();
  EXPECT_GT(offSeen, 0) << "tiles far from the car are switched off in a run";
  EXPECT_GT(movedAwayOff, 0) << "taken props are switched off";
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 5.0));
  ASSERT_FALSE(tiles().empty());
  for (engine::GameObject* t : tiles()) EXPECT_TRUE(t->ActiveSelf()) << t->Name();
  int props = 0;
  for (Prop* p : s.World().FindObjectsOfType<Prop>(true)) {
    engine::GameObject* g = p->GetGameObject();
    if (!g->CompareTag("MapObject")) continue;
    ++props;
    EXPECT_TRUE(g->ActiveInHierarchy()) << g->Name();
    EXPECT_EQ(g->GetTransform().LocalPosition(), p->DefPosition()) << g->Name();
  }
  EXPECT_GT(props, 50);
  EXPECT_TRUE(s.Errors().empty());
}

TEST(RunBot, PickupsThePlayerPassedLeaveThePictureButNotThePhysics) {
  // The camera rides behind the car: a coin left beside the car, or a speed pad it drove or flew over,
  // would sweep past the lens. Once the car is past it along the road, the pickup is no longer drawn,
  // while the camera still sees it (its body and trigger stay awake), nor are a pad's sparkles, also
  // when the car is high in the air and the camera looks down past it onto what lies behind it;
  // pickups ahead are drawn with their own materials.
  Scenario s;
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 2);
  int hiddenAwake = 0, drawnBehind = 0, shownAhead = 0, hiddenAhead = 0, padsHidden = 0, hiddenInAir = 0;
  int sparklesBehind = 0;
  bool done = s.RunUntil(
      [&] {
        auto* main = s.InProcedure<ProcedureMain>() ? GameEntry::Procedure()->GetProcedure<ProcedureMain>() : nullptr;
        GameBase* game = main ? main->CurrentGame() : nullptr;
        Car* car = game ? game->MyCar() : nullptr;
        if (!car) return bot->Finished();
        const bool inAir = car->GetTransform().Position().y > 3.0f;
        const float carZ = car->GetTransform().Position().z;
        for (PickupFade* f : s.World().FindObjectsOfType<PickupFade>()) {
          auto* prop = f->GetGameObject()->GetComponent<Prop>();
          auto* r = f->GetGameObject()->GetComponent<engine::MeshRenderer>();
          if (!prop || !r || !r->IsVisible()) continue;
          const float dz = f->GetTransform().Position().z - carZ;
          const bool drawn = r->SharedMaterial() != nullptr;
          // Gone once past its fade (a speed pad's starts when the car has left the pad), with a margin
          // for the camera's view not lying along the road.
          if (dz < -(f->passLength + f->fadeLength + 1.5f) && dz > -60.0f) {
            drawnBehind += drawn;
            hiddenAwake += !drawn && prop->NowVisible();
            hiddenInAir += !drawn && inAir;
            const int kind = prop->GetPropData() ? prop->GetPropData()->TypeId() : 0;
            padsHidden += !drawn && kind >= 200 && kind < 210;
            for (auto* sparkles : f->GetGameObject()->GetComponentsInChildren<engine::ParticleSystem>())
              sparklesBehind += sparkles->ParticleCount() > 0 && sparkles->SharedMaterial() != nullptr;
          } else if (dz > 12.0f && dz < 200.0f) {
            shownAhead += drawn && f->CurrentShown() == 1.0f && !r->SharedMaterial()->IsTransparent();
            hiddenAhead += !drawn;
          }
        }
        return bot->Finished();
      },
      300.0);
  PrintErrors(s);
  ASSERT_TRUE(done) << s.CurrentProcedureName();
  EXPECT_EQ(drawnBehind, 0) << "frames x pickups drawn well behind the car";
  EXPECT_GT(hiddenAwake, 0) << "passed pickups the camera still sees stay awake";
  EXPECT_GT(padsHidden, 0) << "speed pads the car has left are not drawn";
  EXPECT_GT(hiddenInAir, 0) << "pickups the car flew over are not drawn either";
  EXPECT_EQ(sparklesBehind, 0) << "frames x pads whose sparkles are drawn well behind the car";
  EXPECT_EQ(hiddenAhead, 0);
  EXPECT_GT(shownAhead, 0);
  // Back on the ready screen every pickup is drawn as authored.
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 5.0));
  s.Frames(2);
  for (PickupFade* f : s.World().FindObjectsOfType<PickupFade>(true)) {
    for (auto* r : f->GetGameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
      EXPECT_NE(r->SharedMaterial(), nullptr) << f->GetGameObject()->Name();
    for (auto* p : f->GetGameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
      EXPECT_NE(p->SharedMaterial(), nullptr) << f->GetGameObject()->Name() << " sparkles";
  }
  EXPECT_TRUE(s.Errors().empty());
}
