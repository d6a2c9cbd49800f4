/*
 * Steps the visual effect behaviours frame by frame on a test clock and compares transforms,
 * lights, the camera, materials and sorting orders with worked values. EffectFixture supplies the
 * world and collects the log. A typical test creates an inactive object, sets the behaviour's
 * fields, activates it and then steps the world, because some fields are read as early as waking
 * or starting. The curve and pickup fade checks call their code directly and need no world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/graphic_material.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/effects/animation_curve.h"
#include "game/effects/glimo_delay.h"
#include "game/effects/glimo_point_light_control.h"
#include "game/effects/glimo_position_over_lifetime.h"
#include "game/effects/glimo_radial_blur.h"
#include "game/effects/glimo_radial_blur_control.h"
#include "game/effects/glimo_random_position.h"
#include "game/effects/glimo_rotate.h"
#include "game/effects/glimo_rotate_over_lifetime.h"
#include "game/effects/glimo_shake_control.h"
#include "game/effects/glimo_sorting_object.h"
#include "game/effects/glimo_start_random_rotation.h"
#include "game/effects/glimo_uv_animation.h"
#include "game/effects/pickup_fade.h"
#include "game/effects/set_flow_tex_material.h"
#include "game/effects/shader_animation.h"
#include "game/effects/ui_depth.h"

using namespace engine;
using namespace Quellar;

namespace {

// Frames of 1/8 s: binary fractions keep the sums exact.
constexpr double kFrame = 0.125;

// Screen and the log sinks are shared by the whole process, so the fixture resets the screen on
// both sides of a test and takes its own sink out again.
struct EffectFixture : ::testing::Test {
  void SetUp() override {
    Screen::Reset();
    sink = Log::AddSink([this](LogLevel, const std::string& line) { logged.push_back(line); });
  }
  void TearDown() override {
    // The world is a member and is destroyed after this call, so whatever its objects log while
    // going away no longer reaches the list.
    Log::RemoveSink(sink);
    Screen::Reset();
  }
  // Searches for a part of a line among those collected since the list was last cleared.
  bool Logged(const std::string& text) const {
    for (const auto& l : logged)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  /// An inactive object: configure its behaviour, then activate it.
  GameObject* Inactive(const char* name) {
    GameObject* g = world.CreateObject(name);
    // Switched off before a component is added, so that waking waits for the activation and sees
    // the configured fields instead of the defaults.
    g->SetActive(false);
    return g;
  }
  // The shake and blur control tests never hand this camera to the behaviour, which has to find it
  // by itself.
  Camera* MainCamera() {
    GameObject* g = world.CreateObject("Main Camera");
    g->SetTag("MainCamera");
    return g->AddComponent<Camera>();
  }
  std::vector<std::string> logged;
  int sink = 0;
  World world{std::make_unique<TestClock>(), 3};
};

TEST(AnimationCurveTest, DefaultLineClampingAndTangents) {
  // Without keys of its own a curve is the straight line from (0, 0) to (1, 1). Outside that span
  // it holds the end values, even for an infinite input.
  AnimationCurve line;
  EXPECT_FLOAT_EQ(line.Evaluate(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(line.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(line.Evaluate(7), 1);
  EXPECT_FLOAT_EQ(line.Evaluate(std::numeric_limits<float>::infinity()), 1);

  AnimationCurve tent;
  // The short form: a bare list of [time, value] pairs. At 0.25 the curve is halfway from 0 to 2,
  // so it gives 1.
  tent.Read(nlohmann::json::parse("[[0, 0], [0.5, 2], [1, 0]]"), "tent");
  EXPECT_FLOAT_EQ(tent.Evaluate(0.25f), 1.0f) << "keys without tangents give straight segments";
  EXPECT_FLOAT_EQ(tent.Evaluate(0.75f), 1.0f);

  AnimationCurve ease;
  // The long form adds two tangents to each key. With both flat, a cubic Hermite segment is 3u^2 -
  // 2u^3: 0.5 in the middle, but only 0.028 at u = 0.1.
  ease.Read(nlohmann::json::parse(R"({"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]})"), "ease");
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f) << "flat tangents start slow";

  AnimationCurve kept;
  // Text in the place of a number: Read does not throw, and the default line stays, so 0.5 still
  // gives 0.5.
  kept.Read(nlohmann::json::parse(R"([[0, "x"]])"), "broken");
  EXPECT_FLOAT_EQ(kept.Evaluate(0.5f), 0.5f) << "bad content keeps the curve";
}

// How much of a pickup is drawn, by its depth along the camera's view and how far the car is past it
// along the road. Fade 3 m, hidden within 2.5 m of the lens; a long pad starts to fade only when the
// car is half its length past its centre.
TEST(PickupFadeShown, FadesBehindTheCarAndNearTheLens) {
  // Two fades meet here. Behind the car it is 1 - (carPast - passLength) / 3, so the half faded
  // pad gives 1 - (5 - 3.5) / 3 = 0.5. At the lens it is (depth - 2.5) / 3, so depth 4 gives 0.5.
  // Both are held to [0, 1], and without a car the first one drops out. No row has both partly
  // faded.
  struct Case {
    const char* what;
    float depth;
    std::optional<float> carPast;
    float passLength, shown;
  } cases[] = {
      {"ahead of the car", 40, -10, 0, 1},
      {"level with the car", 30, 0, 0, 1},
      {"half the fade behind it", 28.5f, 1.5f, 0, 0.5f},
      {"past the fade", 26.9f, 3.1f, 0, 0},
      {"no car: only the lens counts", 10, std::nullopt, 0, 1},
      {"at the lens", 2, std::nullopt, 0, 0},
      {"fading in past the lens", 4, std::nullopt, 0, 0.5f},
      {"a pad whose centre the car just passed", 28, 2, 3.5f, 1},
      {"a pad half its fade past", 25, 5, 3.5f, 0.5f},
      {"a pad the car has left", 23, 7, 3.5f, 0},
      // High in the air the camera looks down past the car: a pad it flew over lies deeper along
      // the view than the car, but it is behind it on the road.
      {"a pad flown over, deeper in the view than the car", 32, 7, 3.5f, 0},
      {"a pad ahead, nearer in the view than the car", 20, -5, 3.5f, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(PickupFade::Shown(c.depth, c.carPast, 3.0f, 2.5f, c.passLength), c.shown, 1e-5f) << c.what;
}

TEST_F(EffectFixture, PositionOverLifetimeAddsCurveStepsThenSwitchesOff) {
  // With a lifetime, a frame adds value x curve(u) without dt, so the distance depends on the
  // number of frames. With a lifetime of zero it adds value x dt: 8 x 0.125 = 1.0, and the object
  // never switches itself off.
  struct Case {
    const char* what;
    float time;
    bool isLocal;
    int frames;
    float expectedX;
    bool activeAfter;
  } cases[] = {
      // k = u each frame: 0.125 + 0.25 + ... + 1.0 = 4.5 over the 8 frames of one second.
      {"one second along the line", 1.0f, true, 8, 4.5f, false},
      {"world space the same at the root", 1.0f, false, 8, 4.5f, false},
      {"half way", 1.0f, true, 4, 0.125f + 0.25f + 0.375f + 0.5f, true},
      {"no lifetime drifts by value x dt", 0.0f, true, 8, 1.0f, true},
      {"negative lifetime does nothing", -1.0f, true, 8, 0.0f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The list is emptied per case, so the message about a negative time can't come from an
    // earlier one.
    logged.clear();
    GameObject* g = Inactive("Fx");
    auto* b = g->AddComponent<GlimoPositionOverLifetime>();
    b->time = c.time;
    b->isLocal = c.isLocal;
    b->value = {1, 0, 0};
    g->SetActive(true);
    world.StepFrames(c.frames, kFrame);
    EXPECT_NEAR(g->GetTransform().LocalPosition().x, c.expectedX, 1e-5f);
    EXPECT_EQ(g->ActiveSelf(), c.activeAfter);
    if (c.time < 0) {
      EXPECT_TRUE(Logged("'time' is no effective"));
    }
    // Removed so that it is not stepped along with the next case's object.
    world.DestroyImmediate(g);
  }
}

TEST_F(EffectFixture, RotateBehaviours) {
  GameObject* spin = world.CreateObject("Spin");
  // 90 degrees a second over 4 x 0.125 s makes 45.
  spin->AddComponent<GlimoRotate>()->rotateSpeed = {0, 90, 0};
  world.StepFrames(4, kFrame);
  EXPECT_NEAR(spin->GetTransform().LocalEulerAngles().y, 45.0f, 1e-3f);

  GameObject* g = Inactive("Over");
  auto* r = g->AddComponent<GlimoRotateOverLifetime>();
  // The angle is set to rotateSpeed x curve(u), not summed up over the frames: 80 x 0.25 = 20.
  r->rotateSpeed = {0, 0, 80};
  r->time = 2.0f;
  g->SetActive(true);
  world.StepFrames(4, kFrame);  // u = 0.25
  EXPECT_NEAR(g->GetTransform().LocalEulerAngles().z, 20.0f, 1e-3f);
  // Changed while running, so the next step has to jump straight to 80 x 1.
  r->time = 0.0f;  // no lifetime: the curve's end, not 0 / 0
  world.Step(kFrame);
  EXPECT_NEAR(g->GetTransform().LocalEulerAngles().z, 80.0f, 1e-3f);

  GameObject* rnd = Inactive("Random");
  rnd->GetTransform().SetLocalEulerAngles({10, 20, 30});
  auto* sr = rnd->AddComponent<GlimoStartRandomRotation>();
  // Each axis may move by up to this much either way from the angles set above; y has 0 and must
  // stay at 20. The angles are read without a step, so the turn has to happen on activation. The
  // extra 0.001 in the limits takes up rounding.
  sr->randomEulerVar = {5, 0, 2};
  rnd->SetActive(true);
  Vector3 e = rnd->GetTransform().LocalEulerAngles();
  EXPECT_NEAR(e.x, 10, 5.001f);
  EXPECT_NEAR(e.y, 20, 1e-3f);
  EXPECT_NEAR(e.z, 30, 2.001f);
}

TEST_F(EffectFixture, RandomPositionSwingsBySineTimesDtSquared) {
  GameObject* g = world.CreateObject("Wander");
  auto* b = g->AddComponent<GlimoRandomPosition>();
  b->x = 2;
  b->y = 0;
  b->z = 0;
  world.Step(kFrame);  // Start picks the phase, then the first step runs at t = 0.125
  // The phase is random, so the test checks its range and then builds the expected position from
  // the value that was picked.
  ASSERT_GE(b->rangeX, 0.0f);
  ASSERT_LT(b->rangeX, 2.0f);
  // The sine is scaled by x and by dt twice, so at this frame length the swing is at most 2 x
  // 0.015625 = 0.03125.
  float expected = std::sin(0.125f + b->rangeX) * 2.0f * 0.125f * 0.125f;
  EXPECT_NEAR(g->GetTransform().Position().x, expected, 1e-6f);
  EXPECT_FLOAT_EQ(g->GetTransform().Position().y, 0.0f);
}

TEST_F(EffectFixture, PointLightFollowsItsCurves) {
  GameObject* g = Inactive("Flash");
  auto* light = g->AddComponent<Light>();
  auto* c = g->AddComponent<GlimoPointLightControl>();
  c->useIntensityCurve = true;
  c->maxIntensity = 4;
  c->useLightRangeCurve = true;
  // This curve falls while the intensity keeps the default rising line, so the two can't be
  // confused: at u = 0.25 the intensity is 4 x 0.25 = 1 and the range 20 x 0.75 = 15.
  c->lightRange = AnimationCurve::Linear(0, 1, 1, 0);
  c->maxRange = 20;
  c->times = 2;
  // If the effect counted from the world's start, these two frames would push u to 0.75 / 2 =
  // 0.375 instead of 0.25.
  world.StepFrames(2, kFrame);  // time passes before the effect appears
  g->SetActive(true);
  world.StepFrames(4, kFrame);  // u = 0.5 s / 2
  EXPECT_NEAR(light->Intensity(), 4 * 0.25f, 1e-5f);
  EXPECT_NEAR(light->Range(), 20 * 0.75f, 1e-5f);
}

TEST_F(EffectFixture, DelayHidesChildrenThenShowsThem) {
  GameObject* g = Inactive("Delayed");
  GameObject* a = world.CreateObject("A", g);
  GameObject* b = world.CreateObject("B", g);
  g->AddComponent<GlimoDelay>()->delayTime = 0.5f;
  g->SetActive(true);
  // No step has run yet: the children must be hidden by the activation itself, or they would flash
  // up before the delay.
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_FALSE(b->ActiveSelf());
  // 0.375 s, still within the delay; the two frames after that reach 0.625 s. The exact frame of
  // the switch is left open.
  world.StepFrames(3, kFrame);
  EXPECT_FALSE(a->ActiveSelf());
  world.StepFrames(2, kFrame);
  EXPECT_TRUE(a->ActiveSelf());
  EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(EffectFixture, ShakeJittersTheViewportWithinRangeThenResetsIt) {
  Camera* cam = MainCamera();
  GameObject* g = Inactive("Shake");
  auto* s = g->AddComponent<GlimoShakeControl>();
  // The shake runs from 0.25 s to 0.25 + 0.5 = 0.75 s, which is six frames in all: one before it,
  // three watched in the loop and two to the end.
  s->StartTime = 0.25f;
  s->shakeTime = 0.5f;
  s->shakeRange = 8;
  g->SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(cam->GetRect(), (Rect{0, 0, 1, 1})) << "not before StartTime";
  // The jitter is random and the first of the three frames lies right on StartTime, so one visible
  // shift among them is enough. A range of 8 means at most 8 / 1000 of the screen either way.
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    world.Step(kFrame);
    Rect r = cam->GetRect();
    EXPECT_LE(std::fabs(r.x), 0.008f);
    EXPECT_LE(std::fabs(r.y), 0.008f);
    EXPECT_FLOAT_EQ(r.width, 1);
    moved = moved || r.x != 0 || r.y != 0;
  }
  EXPECT_TRUE(moved);
  world.StepFrames(2, kFrame);
  EXPECT_TRUE(s->end);
  // Compared exactly: a leftover offset would leave the camera's picture shifted for good.
  EXPECT_EQ(cam->GetRect(), (Rect{0, 0, 1, 1}));
}

TEST_F(EffectFixture, RadialBlurDrawsThroughItsMaterialIterationTimes) {
  Camera* cam = MainCamera();
  auto* blur = cam->GetGameObject()->AddComponent<GlimoRadialBlur>();
  blur->iteration = 3;
  blur->blurStrength = 7;
  blur->blurWidth = 0.25f;
  blur->center = {0.3f, 0.6f};
  // Stands in for the renderer: it records each draw with a copy of the material, so the values
  // can be read after the call.
  RecordingImageEffectContext ctx;
  RenderTexture src{720, 1280, 1}, dst{720, 1280, 2};
  blur->OnRenderImage(ctx, &src, &dst);
  ASSERT_EQ(ctx.calls.size(), 3u);
  EXPECT_EQ(ctx.calls[0].destination, &src) << "onto itself iteration - 1 times";
  EXPECT_EQ(ctx.calls[1].destination, &src);
  EXPECT_EQ(ctx.calls[2].destination, &dst);
  const Material& m = *ctx.calls[2].materialCopy;
  EXPECT_EQ(m.GetShader()->Name(), "Hidden/RadialBlur");
  EXPECT_FLOAT_EQ(m.GetFloat("_BlurStrength"), 7);
  EXPECT_FLOAT_EQ(m.GetFloat("_BlurWidth"), 0.25f);
  // The centre has two parts; the vector's other two are filled with 0.
  EXPECT_EQ(m.GetVector("_Center"), Vector4(0.3f, 0.6f, 0, 0));

  blur->SetEnabled(false);
  EXPECT_EQ(blur->m_Material, nullptr) << "the material goes when the effect is switched off";
}

TEST_F(EffectFixture, RadialBlurWithoutShaderLogsAndSwitchesOff) {
  Camera* cam = MainCamera();
  auto* blur = cam->GetGameObject()->AddComponent<GlimoRadialBlur>();
  blur->shader = "";
  // One step is enough to find the problem; it ends in a log line and a disabled component, not in
  // an exception.
  world.Step(kFrame);
  EXPECT_TRUE(Logged("shader missing!"));
  EXPECT_FALSE(blur->Enabled());
}

TEST_F(EffectFixture, RadialBlurControlPlaysTheCameraBlurOnce) {
  Camera* cam = MainCamera();
  // The blur sits on the camera, while the control on another object switches it on and off and
  // writes its values.
  auto* blur = cam->GetGameObject()->AddComponent<GlimoRadialBlur>();
  GameObject* g = Inactive("Boost");
  g->GetTransform().SetPosition({0, 0, 10});  // straight ahead: the centre of the screen
  auto* c = g->AddComponent<GlimoRadialBlurControl>();
  c->timeStart = 0.25f;
  c->duration = 0.5f;
  c->strength = 100;
  c->width = 0.5f;
  g->SetActive(true);
  EXPECT_FALSE(blur->Enabled()) << "switched off until timeStart";
  world.StepFrames(2, kFrame);  // the wait ends at 0.25 s; the first step has u = 0
  ASSERT_TRUE(blur->Enabled());
  EXPECT_FLOAT_EQ(blur->blurWidth, 0.0f);
  world.Step(kFrame);  // u = 0.25
  // A step adds 0.125 / 0.5 = 0.25 to u, which scales both values: the width is 0.5 x 0.25 = 0.125
  // and the strength 100 x 0.25 = 25.
  EXPECT_NEAR(blur->blurWidth, 0.5f * 0.25f, 1e-5f);
  EXPECT_NEAR(blur->blurStrength, 100 * 0.25f, 1e-4f);
  EXPECT_NEAR(blur->center.x, 0.5f, 1e-4f);
  EXPECT_NEAR(blur->center.y, 0.5f, 1e-4f);
  world.Step(kFrame);
  EXPECT_TRUE(blur->Enabled());
  world.Step(kFrame);  // u goes from 0.75 to 1
  EXPECT_FALSE(blur->Enabled()) << "switched off when u reaches 1";
}

TEST_F(EffectFixture, SortingAndDepth) {
  GameObject* g = Inactive("Sorted");
  auto* r = g->AddComponent<MeshRenderer>();
  g->AddComponent<GlimoSortingObject>()->sortIndex = 7;
  g->SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(r->SortingOrder(), 7);

  GameObject* root = Inactive("Effect");
  GameObject* off = world.CreateObject("Off", root);
  auto* childRenderer = off->AddComponent<MeshRenderer>();
  // Switched off before the depth is applied, so a search that skips inactive children would miss
  // this renderer.
  off->SetActive(false);
  root->AddComponent<UIDepth>()->order = 12;
  root->SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(childRenderer->SortingOrder(), 12) << "inactive children included";

  GameObject* ui = Inactive("UiEffect");
  auto* d = ui->AddComponent<UIDepth>();
  // In this mode the order goes to a canvas. The test adds neither canvas nor raycaster, so
  // UIDepth has to create both.
  d->isUI = true;
  d->order = 30;
  ui->SetActive(true);
  world.Step(kFrame);
  auto* canvas = ui->GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->OverrideSorting());
  EXPECT_EQ(canvas->SortingOrder(), 30);
  EXPECT_NE(ui->GetComponent<GraphicRaycaster>(), nullptr);
}

TEST_F(EffectFixture, UvAnimationScrollsEveryMaterial) {
  GameObject* g = Inactive("Water");
  auto* r = g->AddComponent<MeshRenderer>();
  // Two materials, so that an animation which moves just the first one fails.
  r->SetSharedMaterials({std::make_shared<Material>("Unlit/Texture"), std::make_shared<Material>("Unlit/Texture")});
  // Kept to show that scrolling works on the renderer's own copies; other users of the same
  // material must not move along.
  auto shared = r->SharedMaterials()[0];
  auto* uv = g->AddComponent<GlimoUvAnimation>();
  uv->fTilingX = 2;
  uv->fTilingY = 3;
  uv->fStartOffsetX = 0.5f;
  uv->fScrollSpeedX = 1;
  uv->fScrollSpeedY = -2;
  g->SetActive(true);  // Awake sets the tiling
  world.StepFrames(4, kFrame);
  for (const auto& m : r->Materials()) {
    EXPECT_EQ(m->MainTextureScale(), Vector2(2, 3));
    // The start offset 0.5 plus 1 x 0.5 s gives 1.0, which is not wrapped back to 0.
    EXPECT_NEAR(m->MainTextureOffset().x, 0.5f + 0.5f, 1e-5f);
    EXPECT_NEAR(m->MainTextureOffset().y, -1.0f, 1e-5f);
  }
  EXPECT_EQ(shared->MainTextureOffset(), Vector2(0)) << "the shared material is untouched";

  uv->SetisEnable(false);
  world.Step(kFrame);
  EXPECT_FALSE(uv->Enabled());
  // No step follows this time. A disabled component is not updated, so switching on has to take
  // effect inside the call.
  uv->SetisEnable(true);
  EXPECT_TRUE(uv->Enabled());

  uv->fDurationTime = 2;  // along the curve, without dt: offset += speed x curve(t / 2)
  // The offset goes on from where it is. Six frames have run after the next step, so t = 0.75 and
  // the added part is 1 x 0.75 / 2 = 0.375.
  float before = r->Materials()[0]->MainTextureOffset().x;
  world.Step(kFrame);
  float t = static_cast<float>(world.GetTime().time);
  EXPECT_NEAR(r->Materials()[0]->MainTextureOffset().x, before + t / 2, 1e-5f);

  uv->fDurationTime = -1;
  world.Step(kFrame);
  EXPECT_TRUE(Logged("'fDurationTime' is wrong!"));
}

TEST_F(EffectFixture, SpriteSheetStepsOneFramePerUpdate) {
  GameObject* g = Inactive("Sheet");
  auto* r = g->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(std::make_shared<Material>("Unlit/Texture"));
  auto* a = g->AddComponent<ShaderAnimation>();
  a->hNumber = 2;
  a->vNumber = 2;
  a->fTime = 0.25f;
  g->SetActive(true);
  // Unlike the scrolling above, the sheet animation writes to the shared material, so this
  // reference sees the changes.
  Material& m = *r->SharedMaterial();
  std::vector<Vector2> offsets;
  // A step lasts exactly fTime, so each one moves on by one cell.
  for (int i = 0; i < 6; ++i) {
    world.Step(0.25);
    offsets.push_back(m.MainTextureOffset());
  }
  EXPECT_EQ(m.MainTextureScale(), Vector2(0.5f, 0.5f));
  // Four cells of size 0.5 x 0.5. The first step already leaves the starting cell, so the list
  // begins with the second one, and from the fifth entry on it repeats.
  const std::vector<Vector2> expected = {{0.5f, -0.5f}, {0, -1}, {0.5f, -1}, {0, -0.5f}, {0.5f, -0.5f}, {0, -1}};
  EXPECT_EQ(offsets, expected);

  // After a long pause it catches up one frame per rendered frame.
  world.Step(2.0);
  // The pause is worth eight cells, yet one step moves just one cell on from (0, -1).
  Vector2 afterPause = m.MainTextureOffset();
  EXPECT_EQ(afterPause, Vector2(0.5f, -1));
  // Far shorter than fTime, but the time still owed from the pause moves the sheet on again.
  world.Step(0.01);
  EXPECT_EQ(m.MainTextureOffset(), Vector2(0, -0.5f));
}

TEST_F(EffectFixture, SpriteSheetWithoutCellsSwitchesOff) {
  GameObject* g = world.CreateObject("Broken");
  g->AddComponent<MeshRenderer>();
  auto* a = g->AddComponent<ShaderAnimation>();
  // Zero columns would mean dividing by zero for the cell size, so the component switches itself
  // off instead.
  a->hNumber = 0;
  world.Step(kFrame);
  EXPECT_FALSE(a->Enabled());
}

TEST_F(EffectFixture, FlowLightRunsForItsTimeThenClearsTheImage) {
  GameObject* g = Inactive("Bar");
  g->AddComponent<Image>();
  auto* f = g->AddComponent<SetFlowTexMaterial>();
  // Both values lie above their limits, to be pulled back when the behaviour starts.
  f->skewRadio = 3;
  f->length = 0.9f;
  g->SetActive(true);
  world.Step(kFrame);  // Start: values set once; moveTime 0 runs nothing
  EXPECT_FLOAT_EQ(f->skewRadio, 1) << "clamped to [0, 1]";
  EXPECT_FLOAT_EQ(f->length, 0.5f) << "clamped to [0, 0.5]";
  // The material is prepared but not yet on the image, which keeps its plain look until a run
  // begins.
  EXPECT_EQ(GraphicMaterial::Of(*g), nullptr);
  ASSERT_NE(f->imageMat, nullptr);
  EXPECT_EQ(f->imageMat->GetColor("_FlowlightColor"), Vector4(1, 0.9215686f, 0.0156863f, 1));

  // Starts a run of 0.5 s and puts the material on the image at once, before the next step.
  f->OnWaitAnim(0.5f);
  EXPECT_EQ(GraphicMaterial::Of(*g), f->imageMat.get());
  world.StepFrames(2, kFrame);
  EXPECT_GT(f->imageMat->GetFloat("_MoveTime"), 0.0f);
  EXPECT_LT(f->nowTime, 0.5f);
  // Five frames in all, 0.625 s, so the run of 0.5 s is over.
  world.StepFrames(3, kFrame);
  EXPECT_EQ(GraphicMaterial::Of(*g), nullptr) << "cleared when the streak ends";
  EXPECT_FALSE(f->Running());

  // Ten seconds can't run out here, so it is the switching off that ends the run.
  f->OnWaitAnim(10);
  g->SetActive(false);
  EXPECT_FALSE(f->Running());
  EXPECT_EQ(GraphicMaterial::Of(*g), nullptr) << "no frozen streak after switching off";
}

TEST_F(EffectFixture, FlowLightStartsByItselfWithMoveTime) {
  GameObject* g = Inactive("Button");
  g->AddComponent<Image>();
  auto* f = g->AddComponent<SetFlowTexMaterial>();
  f->moveTime = 0.25f;
  g->SetActive(true);
  world.Step(kFrame);
  EXPECT_TRUE(f->Running());
  // Four frames make 0.5 s, twice the moveTime.
  world.StepFrames(3, kFrame);
  EXPECT_FALSE(f->Running());
  g->SetActive(false);
  g->SetActive(true);  // enabled again with moveTime > 0: runs again
  // Checked without a step, so the activation itself has to start the new run.
  EXPECT_TRUE(f->Running());
}

}  // namespace
