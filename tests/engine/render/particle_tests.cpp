/*
 * Runs particle systems in a windowless world on a test clock and checks how many particles they
 * emit, when they count as playing, and where and how their billboards come out. The fixture hands
 * out a stopped, empty system that emits nothing by itself; a test sets its fields, then either
 * plays it and steps the world, or emits by hand and reads the particles back. The seed test
 * builds its own worlds instead, as the seed is what it varies.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

using namespace engine;

namespace {

struct ParticleFixture : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so no objects carry over from one test to the
  // next.
  World world{std::make_unique<TestClock>(), 42};
  ParticleSystem* Make(const char* name = "Fx", GameObject* parent = nullptr) {
    GameObject* g = world.CreateObject(name, parent);
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->Stop(true, true);  // Awake played it; each case configures and plays it itself
    ps->startLifetime = {100, 100};  // nothing dies unless a case says so
    // With no rate, a test that calls Emit(1) finds exactly that one particle at index 0.
    ps->rateOverTime = 0;
    return ps;
  }
  void Run(double seconds, double frame = 1.0 / 60.0) {
    // Adding a half rounds to the nearest frame, so a quotient a hair under 60 does not lose a
    // frame to truncation.
    int frames = static_cast<int>(seconds / frame + 0.5);
    world.StepFrames(frames, frame);
  }
};

TEST_F(ParticleFixture, EmissionCountsOverTime) {
  // The totals follow from the timing: the once-per-loop burst fires at 0.5, 2.5 and 4.5 s, 3 x 7
  // = 21; three cycles 0.2 s apart give 3 x 4 = 12; a 0.5 s delay leaves half a second at rate 10,
  // so 5. At the cap the total stays at 25 because the 100 s lifetime frees no places.
  struct Case {
    const char* what;
    float rate;
    std::vector<ParticleBurst> bursts;
    float duration;
    bool looping;
    float delay;
    int maxParticles;
    double run;
    int64_t expected;
  } cases[] = {
      {"rate 10 for one second", 10, {}, 5, true, 0, 1000, 1.0, 10},
      {"rate 10 for three seconds across loops of 1 s", 10, {}, 1, true, 0, 1000, 3.0, 30},
      {"one burst at the start", 0, {{0, 30, 1, 0.1f}}, 5, true, 0, 1000, 1.0, 30},
      {"a burst fires once per loop", 0, {{0.5f, 7, 1, 0.1f}}, 2, true, 0, 1000, 5.0, 21},
      {"a burst with three cycles", 0, {{0.1f, 4, 3, 0.2f}}, 5, true, 0, 1000, 1.0, 12},
      {"non-looping stops at its duration", 20, {}, 1, false, 0, 1000, 3.0, 20},
      {"start delay holds emission back", 10, {}, 5, true, 0.5f, 1000, 1.0, 5},
      {"max particles caps the living count", 100, {}, 5, true, 0, 25, 1.0, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem* ps = Make();
    ps->rateOverTime = c.rate;
    ps->bursts = c.bursts;
    ps->duration = c.duration;
    ps->looping = c.looping;
    ps->startDelay = c.delay;
    ps->maxParticles = c.maxParticles;
    ps->Play();
    Run(c.run);
    EXPECT_EQ(ps->EmittedTotal(), c.expected);
    // Removed at once, so the next case steps the world without this system in it.
    world.DestroyImmediate(ps->GetGameObject());
  }
}

TEST_F(ParticleFixture, StopEndsPlayingAtOnceAndLetsParticlesFinish) {
  ParticleSystem* ps = Make();
  ps->startLifetime = {0.5f, 0.5f};
  ps->rateOverTime = 20;
  ps->Play();
  world.Step(1.0 / 60);
  EXPECT_TRUE(ps->IsPlaying());
  Run(0.25);
  int alive = ps->ParticleCount();
  ASSERT_GT(alive, 0);
  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  world.Step(1.0 / 60);
  EXPECT_LE(ps->ParticleCount(), alive) << "no new particles after Stop";
  // Longer than the 0.5 s lifetime, so even a particle born just before Stop is gone.
  Run(0.6);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_TRUE(ps->IsStopped());

  ps->Play();
  Run(0.1);
  ps->Stop(true, /*clear=*/true);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

// Emission ends at 0.5 s and a particle lives 0.3 s, so the last dies by about 0.8 s; the checks
// at 0.6 and 1.0 s fall on either side. Unlike after an explicit Stop, IsPlaying holds until then.
TEST_F(ParticleFixture, NonLoopingSystemStopsPlayingWhenItsLastParticleDies) {
  ParticleSystem* ps = Make();
  ps->looping = false;
  ps->duration = 0.5f;
  ps->startLifetime = {0.3f, 0.3f};
  ps->rateOverTime = 10;
  ps->Play();
  Run(0.6);
  EXPECT_TRUE(ps->IsPlaying()) << "particles emitted near the end still live";
  Run(0.4);
  EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleFixture, PlayAndStopReachChildSystems) {
  ParticleSystem* parent = Make("Parent");
  ParticleSystem* child = Make("Child", parent->GetGameObject());
  parent->Play();
  EXPECT_TRUE(child->IsPlaying());
  parent->Stop();
  EXPECT_FALSE(child->IsPlaying());
  parent->Play(/*withChildren=*/false);
  EXPECT_FALSE(child->IsPlaying());
}

TEST_F(ParticleFixture, SameSeedSameParticles) {
  auto run = [](uint64_t seed) {
    World w(std::make_unique<TestClock>(), seed);
    // Not made through Make, so nothing stops the system and it emits without a call to Play.
    auto* ps = w.CreateObject("Fx")->AddComponent<ParticleSystem>();
    ps->shape = EmitShape::Sphere;
    ps->startSpeed = {1, 5};
    ps->rateOverTime = 50;
    w.StepFrames(30);
    std::vector<Vector3> out;
    for (const auto& p : ps->Particles()) out.push_back(p.position);
    return out;
  };
  // Positions are compared exactly and in order, so one extra random draw or a changed emission
  // order is enough to fail this.
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST_F(ParticleFixture, GravityAndOverLifetimeCurves) {
  ParticleSystem* ps = Make();
  ps->simulationSpace = SimulationSpace::World;
  // Without a start speed, the velocity after one second is gravity's alone.
  ps->startSpeed = {0, 0};
  ps->gravityModifier = 1;
  ps->startLifetime = {2, 2};
  ps->startSize = {2, 2};
  ps->sizeOverLifetime.keys = {{0, 1}, {1, 0}};
  ps->colorOverLifetime.keys = {{0, Vector4(1)}, {1, Vector4(1, 1, 1, 0)}};
  ps->GetTransform().SetPosition({0, 10, 0});
  ps->Emit(1);
  // One second of a two second life puts both curves at 0.5: size 2 x 0.5 = 1, alpha 0.5.
  ps->Simulate(1.0f);
  ASSERT_EQ(ps->ParticleCount(), 1);
  EXPECT_NEAR(ps->Particles()[0].velocity.y, -9.81f, 1e-4f);
  std::vector<Billboard> b;
  ps->CollectBillboards(b);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NEAR(b[0].size, 1.0f, 1e-5f) << "half way through life: half the start size";
  EXPECT_NEAR(b[0].color.a, 0.5f, 1e-5f);
  EXPECT_LT(b[0].position.y, 10.0f);
}

TEST_F(ParticleFixture, LocalSpaceParticlesMoveWithTheirObject) {
  ParticleSystem* ps = Make();
  ps->shape = EmitShape::Point;
  ps->startSpeed = {0, 0};
  ps->Emit(1);
  // Moved after emission: a local particle is placed by the object's transform when billboards are
  // collected, so it shows at 5.
  ps->GetTransform().SetPosition({5, 0, 0});
  std::vector<Billboard> b;
  ps->CollectBillboards(b);
  EXPECT_NEAR(b[0].position.x, 5.0f, 1e-5f);
  ps->simulationSpace = SimulationSpace::World;
  // Drops the particle emitted in local space, so b[0] below is the one emitted in world space.
  ps->Clear();
  ps->Emit(1);  // emitted at x = 5 in world space
  ps->GetTransform().SetPosition({0, 0, 0});
  b.clear();
  ps->CollectBillboards(b);
  EXPECT_NEAR(b[0].position.x, 5.0f, 1e-5f);
}

}  // namespace
