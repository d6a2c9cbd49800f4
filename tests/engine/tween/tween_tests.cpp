/*
 * Steps a world on a test clock and compares what tweens write at chosen moments with values
 * worked out by hand. The ease curves are checked first and need no world; the other tests use the
 * fixture, start a tween, advance time with Seconds and then read the target or the tween's
 * handle. Elapsed time adds up within a test, so inserting or changing a step shifts the checks
 * that follow it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_module.h"

using namespace engine;

namespace {
// Each test gets its own fresh world, so no tween leaks into the next one. The UI module is
// installed because some tests tween an Image, a CanvasGroup or a fade overlay.
struct TweenFixture : ::testing::Test {
  World world{std::make_unique<TestClock>()};
  TweenFixture() { InstallUIModule(world); }
  // Steps of 1/8 s are exact in binary, so tween times land on the values the tests name.
  void Seconds(double s) {
    // Rounds to whole frames, so only multiples of 0.125 are honoured exactly: 0.375 gives 3
    // frames, while 0.3 would give 2 and advance just 0.25 s.
    int frames = static_cast<int>(std::lround(s * 8.0));
    world.StepFrames(frames, 0.125);
  }
};
}  // namespace

TEST(Ease, ValuesAtFixedTimes) {
  struct Case {
    Ease ease;
    float t, want;
  };
  // InOutCubic at 0.75 is 1 - 0.5^3 / 2 = 0.9375, and OutBack at 0.5 is 1 minus the InBack value
  // there. Back and elastic leave the range 0 to 1 on the way, so results must not be clamped.
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},         {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 0.9375f}, {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},     {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::Flash, 0.99f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.want, 1e-5f) << EaseName(c.ease);
  // The sweep relies on Flash being the last enumerator and on values without gaps; an ease added
  // after it would go unchecked.
  for (int e = 0; e <= static_cast<int>(Ease::Flash); ++e) {
    EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 0.0f), 0.0f) << EaseName(static_cast<Ease>(e));
    EXPECT_FLOAT_EQ(EaseValue(static_cast<Ease>(e), 1.0f), 1.0f) << EaseName(static_cast<Ease>(e));
    EXPECT_EQ(EaseFromName(EaseName(static_cast<Ease>(e))), static_cast<Ease>(e));
  }
  EXPECT_EQ(EaseFromName("in_out_quad"), Ease::InOutQuad);
  EXPECT_EQ(EaseFromName("wobble", Ease::OutBack), Ease::OutBack);
}

TEST_F(TweenFixture, RotateTakesTheShortestWayWithTheEase) {
  GameObject* car = world.CreateObject("Car");
  car->GetTransform().SetEulerAngles({0, 350, 0});
  auto h = Tweens::DORotate(car->GetTransform(), {0, 10, 0}, 1.0f).SetEase(Ease::InQuad);
  Seconds(0.5);
  // A quarter of the 20 degree turn, through 0 rather than the long way round.
  EXPECT_NEAR(math::DeltaAngle(car->GetTransform().EulerAngles().y, 355.0f), 0.0f, 0.01f);
  Seconds(0.5);
  EXPECT_NEAR(car->GetTransform().EulerAngles().y, 10.0f, 0.01f);
  EXPECT_FALSE(h.IsActive()) << "a finished tween is killed";
}

TEST_F(TweenFixture, LoopsDelaysCallbacksAndTime) {
  GameObject* g = world.CreateObject("G");
  int completes = 0, steps = 0;
  // Seen from the start, the delay lasts until 0.5 s, the way out to 8 until 1.5 s and the way
  // back until 2.5 s. The checks fall at 0.5, at 1.25 (0.75 * 8 = 6), at 1.75 (a quarter of the
  // way back, again 6) and at 2.75, past the end.
  Tweens::DOLocalMoveX(g->GetTransform(), 8.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(2, LoopType::Yoyo)
                  .SetDelay(0.5f)
                  .OnStepComplete([&] { ++steps; })
                  .OnComplete([&] { ++completes; });
  Seconds(0.5);
  EXPECT_FLOAT_EQ(g->GetTransform().LocalPosition().x, 0.0f) << "still in its delay";
  Seconds(0.75);
  EXPECT_FLOAT_EQ(g->GetTransform().LocalPosition().x, 6.0f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(g->GetTransform().LocalPosition().x, 6.0f) << "on the way back";
  Seconds(1.0);
  EXPECT_FLOAT_EQ(g->GetTransform().LocalPosition().x, 0.0f);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 1);

  GameObject* h = world.CreateObject("H");
  // Incremental loops continue from where the last one ended: 2.5 loops of 1 unit give 2.5, and
  // the third ends at 3, where the value stays.
  Tweens::DOLocalMoveY(h->GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
  Seconds(2.5);
  EXPECT_FLOAT_EQ(h->GetTransform().LocalPosition().y, 2.5f);
  Seconds(5.0);
  EXPECT_FLOAT_EQ(h->GetTransform().LocalPosition().y, 3.0f);

  // Game time stops with the game speed; a tween in real time does not.
  GameObject* k = world.CreateObject("K");
  auto scaled = Tweens::DOScale(k->GetTransform(), 2.0f, 1.0f).SetEase(Ease::Linear);
  // This tween has a getter and a setter but no object, so the world is passed in. The setter
  // drops its value because only Elapsed is read.
  auto real = Tweens::To(world, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f).SetUpdate(true).SetEase(Ease::Linear);
  world.SetTimeScale(0.0f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(k->GetTransform().LocalScale().x, 1.0f);
  EXPECT_FLOAT_EQ(real.Elapsed(), 0.5f);
  world.SetTimeScale(1.0f);
  // Infinite loops run until killed; killing does not complete unless asked.
  bool done = false;
  auto forever = Tweens::DOLocalMoveX(k->GetTransform(), 1.0f, 0.25f).SetLoops(-1).OnComplete([&] { done = true; });
  Seconds(3.0);
  EXPECT_TRUE(forever.IsPlaying());
  forever.Kill();
  EXPECT_FALSE(forever.IsActive());
  EXPECT_FALSE(done);
  scaled.Kill(true);
  EXPECT_FLOAT_EQ(k->GetTransform().LocalScale().x, 2.0f);
}

TEST_F(TweenFixture, AuthoredTweensRestartAndRewindByTarget) {
  GameObject* gauge = world.CreateObject("OilUi2");
  auto* image = gauge->AddComponent<Image>();
  auto* ta = gauge->AddComponent<TweenAnimation>();
  ta->Deserialize(nlohmann::json::parse(
      R"({"animationType": "Fade", "endValue": 0, "duration": 1, "delay": 0.5, "ease": "Linear"})"));
  ta->CreateTween();
  // The first 0.5 s is delay, so half of the 1 s fade from 1 to 0 has run.
  Seconds(1.0);
  EXPECT_FLOAT_EQ(image->Color().a, 0.5f);
  EXPECT_EQ(Tweens::Count(gauge), 1);

  // The tween is found through its object, although the fade works on the Image.
  EXPECT_EQ(Tweens::Rewind(gauge), 1);
  EXPECT_FLOAT_EQ(image->Color().a, 1.0f) << "back to the start value";
  Seconds(1.0);
  EXPECT_FLOAT_EQ(image->Color().a, 1.0f) << "rewound tweens stay paused";
  EXPECT_FALSE(Tweens::IsTweening(gauge));
  EXPECT_EQ(Tweens::Count(gauge), 1) << "a paused tween is still attached";

  image->SetColor({1, 0, 0, 1});  // the game colours the gauge red and restarts its blink
  EXPECT_EQ(Tweens::Restart(gauge), 1);
  Seconds(0.375);
  EXPECT_FLOAT_EQ(image->Color().a, 1.0f) << "the delay counts again";
  // With the 0.375 s before, this makes 1 s since the restart: 0.5 of delay and half the fade.
  Seconds(0.625);
  EXPECT_FLOAT_EQ(image->Color().a, 0.5f);
  Seconds(1.0);
  EXPECT_FLOAT_EQ(image->Color().a, 0.0f);
  EXPECT_EQ(Tweens::Count(gauge), 1) << "authored tweens survive their end";
  Tweens::Restart(gauge, /*includeDelay=*/false);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(image->Color().a, 0.5f);

  // Tweens die with their object.
  auto h = ta->Handle();
  // The handle is fetched beforehand because the TweenAnimation goes away with the gauge.
  world.Destroy(gauge);
  Seconds(0.125);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenFixture, FadeOverlayAndDelayedCall) {
  auto* sys = TweenSystem::Of(world);
  int id = sys->AddFadeOverlay({0, 0, 0, 1}, 99, 0.0f);
  sys->FadeOverlayTo(id, 1.0f, 1.0f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(sys->GetFadeOverlay(id)->alpha, 0.5f);
  // The colour's own alpha of 1 times the overlay's 0.5.
  EXPECT_FLOAT_EQ(sys->GetFadeOverlay(id)->DrawColor().a, 0.5f);
  Seconds(1.0);
  EXPECT_FLOAT_EQ(sys->GetFadeOverlay(id)->alpha, 1.0f);
  int other = sys->AddFadeOverlay({1, 1, 1, 1}, 10, 1.0f);
  auto list = sys->FadeOverlays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, other) << "lower depth is drawn first";
  sys->RemoveFadeOverlay(id);
  EXPECT_EQ(sys->GetFadeOverlay(id), nullptr);

  int calls = 0;
  Tweens::DelayedCall(world, 1.0f, [&] { ++calls; });
  Seconds(0.875);
  EXPECT_EQ(calls, 0);
  // Brings the total to 1.125 s, one frame past the moment the call is due.
  Seconds(0.25);
  EXPECT_EQ(calls, 1);
  Seconds(2.0);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenFixture, ATweenOnAComponentDestroyedAloneDoesNothing) {
  GameObject* g = world.CreateObject("G");
  auto* group = g->AddComponent<CanvasGroup>();
  auto h = Tweens::DOFade(*group, 0.0f, 1.0f);
  // Only the component goes and its object lives on, so the tween is not killed with it as in the
  // gauge test. It has to cope with the lost target itself, in Complete as well.
  world.Destroy(group);
  Seconds(0.5);  // must not touch the freed component
  EXPECT_TRUE(h.IsActive());
  h.Complete();
  EXPECT_FALSE(h.IsActive());
}
