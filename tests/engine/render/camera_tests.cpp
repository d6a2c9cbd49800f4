/*
 * Checks projection between world, screen and window, culling by frustum, layer mask and distance,
 * the choice of main camera, and the hooks that report visibility changes. The projection and
 * culling cases ask a camera directly, with no frame run; the hook tests install a culling system
 * and step the world, since visibility is worked out during a frame. Screen size is static state
 * shared by all tests, and the expected pixels assume a game area of 720 x 1280.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/culling_system.h"
#include "engine/render/renderer.h"

using namespace engine;

namespace {

// Tangent of half the vertical view angle: at depth 10 the view reaches 5.77 above and below its
// centre.
constexpr float kTan30 = 0.57735026f;

struct CameraFixture : ::testing::Test {
  // Reset on both sides, so a size set by one test cannot shift the pixels another expects.
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
  World world{std::make_unique<TestClock>()};
  Camera* MakeCamera(Vector3 pos = Vector3(0), Vector3 euler = Vector3(0)) {
    GameObject* g = world.CreateObject("Cam");
    // Camera::Main finds its camera by this tag, so a test that wants a camera passed over must
    // change it.
    g->SetTag("MainCamera");
    g->GetTransform().SetLocalPosition(pos);
    g->GetTransform().SetLocalEulerAngles(euler);
    return g->AddComponent<Camera>();
  }
};

// The tolerance applies to each axis separately; the default suits pixels, and callers pass a
// smaller one for directions and world positions.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-2f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraFixture, WorldToScreenMapsTheFrustumOntoTheGameArea) {
  Camera* cam = MakeCamera();
  // Width over height, 0.5625. At depth 10 the half width is 5.77 * 0.5625 = 3.25, which lands on
  // x = 720, while the top edge lands on y = 1280 because screen y grows upwards.
  const float aspect = 720.0f / 1280.0f;
  struct Case {
    const char* what;
    Vector3 world;
    Vector3 screen;
  } cases[] = {
      {"straight ahead is the centre", {0, 0, 10}, {360, 640, 10}},
      {"top edge of the view", {0, 10 * kTan30, 10}, {360, 1280, 10}},
      {"bottom edge", {0, -10 * kTan30, 10}, {360, 0, 10}},
      {"+x is to the right (left-handed frame)", {10 * kTan30 * aspect, 0, 10}, {720, 640, 10}},
      {"-x is to the left", {-10 * kTan30 * aspect, 0, 10}, {0, 640, 10}},
      {"depth is the distance along the view", {0, 0, 250}, {360, 640, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
  }
}

TEST_F(CameraFixture, ScreenToWorldUndoesWorldToScreenForTurnedCameras) {
  const Vector3 eulers[] = {{0, 0, 0}, {30, 0, 0}, {10, 90, 0}, {-20, 200, 5}};
  const Vector3 points[] = {{1, 2, 8}, {-3, 0.5f, 20}, {0, -1, 3}};
  for (const auto& e : eulers) {
    Camera* cam = MakeCamera({2, 3, -4}, e);
    for (const auto& p : points) {
      Vector3 world = cam->GetTransform().TransformPoint(p);  // in front of the camera
      Vector3 s = cam->WorldToScreenPoint(world);
      // p is given in the camera's own space, so its z is the view depth however the camera is
      // turned.
      EXPECT_NEAR(s.z, p.z, 1e-3f);
      ExpectNear(cam->ScreenToWorldPoint(s), world, 2e-3f);
    }
    // No frame runs inside this loop, so a deferred Destroy would leave the earlier cameras in the
    // world.
    world.DestroyImmediate(cam->GetGameObject());
  }
}

TEST_F(CameraFixture, ViewportRectAndLetterboxMoveScreenPoints) {
  Camera* cam = MakeCamera();
  // The right half of the view covers x from 360 to 720, so its centre is at 540 and its aspect
  // uses a width of 360.
  cam->SetRect({0.5f, 0, 0.5f, 1});
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {540, 640, 10});
  EXPECT_NEAR(cam->Aspect(), 360.0f / 1280.0f, 1e-5f);

  // A wide window: bars at the sides, screen points stay in game-area pixels.
  cam->SetRect({0, 0, 1, 1});
  // The game area keeps its width of 720, leaving bars of (1440 - 720) / 2 = 360 on each side.
  // Window x = 360 is therefore screen x = 0, and window y = 0 is screen y = 1280 because window y
  // grows downwards.
  Screen::SetSize(1440, 1280);
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {360, 640, 10});
  ExpectNear(Camera::WindowToScreenPoint({720, 640}), {360, 640, 0});
  ExpectNear(Camera::WindowToScreenPoint({360, 0}), {0, 1280, 0});
  Vector2 back = Camera::ScreenToWindowPoint({0, 1280, 0});
  EXPECT_NEAR(back.x, 360, 1e-3f);
  EXPECT_NEAR(back.y, 0, 1e-3f);
}

TEST_F(CameraFixture, RayThroughTheCentreLooksAlongForward) {
  Camera* cam = MakeCamera({0, 5, 0}, {90, 0, 0});  // looking straight down
  Ray r = cam->ScreenPointToRay({360, 640, 0});
  ExpectNear(r.direction, {0, -1, 0}, 1e-4f);
  // The ray starts on the near plane, not at the camera's position.
  EXPECT_NEAR(r.origin.y, 5 - cam->NearClipPlane(), 1e-3f);
}

TEST_F(CameraFixture, CullingByFrustumFarPlaneMaskAndLayerDistances) {
  Camera* cam = MakeCamera();
  cam->SetFarClipPlane(300);
  // Layers left at 0 have no limit of their own and use the far plane, as CullDistance(0) confirms
  // below.
  std::array<float, 32> d{};
  d[12] = 200;
  d[16] = 500;
  cam->SetLayerCullDistances(d);
  cam->SetCullingMask(~(1u << 3));
  auto box = [](Vector3 c) { return Bounds(c, Vector3(1)); };
  struct Case {
    const char* what;
    Vector3 at;
    int layer;
    bool spherical;
    bool visible;
  } cases[] = {
      {"in front", {0, 0, 20}, 0, false, true},
      {"behind the camera", {0, 0, -20}, 0, false, false},
      {"far off to the side", {80, 0, 20}, 0, false, false},
      {"just beyond the far plane", {0, 0, 302}, 0, false, false},
      {"straddling the far plane", {0, 0, 300.4f}, 0, false, true},
      {"layer left out of the culling mask", {0, 0, 20}, 3, false, false},
      {"layer 12 inside its 200", {0, 0, 150}, 12, true, true},
      {"layer 12 past its 200", {0, 0, 250}, 12, true, false},
      {"layer 16 limit above the far plane: the far plane still cuts", {0, 0, 310}, 16, true, false},
      {"spherical: depth 190 but 211 away", {0, 92, 190}, 12, true, false},
      {"planar: depth 190 counts, not distance", {0, 92, 190}, 12, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The last two cases differ only in this flag. The point is sqrt(92² + 190²) = 211 away, past
    // the limit of 200, but its depth of 190 is within it. Its height of 92 is inside the view's
    // 109.7 at that depth, so the frustum does not decide the result.
    cam->SetLayerCullSpherical(c.spherical);
    EXPECT_EQ(cam->IsVisible(box(c.at), c.layer), c.visible);
  }
  EXPECT_FLOAT_EQ(cam->CullDistance(0), 300);
  EXPECT_FLOAT_EQ(cam->CullDistance(12), 200);
}

TEST_F(CameraFixture, MainCameraIsTheActiveTaggedOne) {
  Camera* other = MakeCamera();
  other->GetGameObject()->SetTag("Untagged");
  Camera* main = MakeCamera();
  EXPECT_EQ(Camera::Main(world), main);
  // The untagged camera is still enabled, yet it does not take over: with no active tagged camera
  // the answer is null.
  main->SetEnabled(false);
  EXPECT_EQ(Camera::Main(world), nullptr);
}

// A renderer with fixed bounds and a receiver that counts visibility changes.
struct Probe : MeshRenderer, VisibilityReceiver {
  // The bounds follow the object, so moving the prop is enough to bring it into view, with no mesh
  // needed.
  Bounds WorldBounds() const override { return Bounds(GetTransform().Position(), Vector3(1)); }
};
// Sits beside the renderer as a separate component, which shows that the hooks reach the whole
// object.
struct Counter : Component, VisibilityReceiver {
  int shown = 0, hidden = 0;
  void OnBecameVisible() override { ++shown; }
  void OnBecameInvisible() override { ++hidden; }
};

TEST_F(CameraFixture, VisibilityChangesReachTheRenderersObjectOnce) {
  CullingSystem::Install(world);
  Camera* cam = MakeCamera();
  GameObject* prop = world.CreateObject("Prop");
  prop->GetTransform().SetPosition({0, 0, 500});
  cam->SetFarClipPlane(100);  // the prop starts beyond the far plane
  auto* r = prop->AddComponent<Probe>();
  auto* counter = prop->AddComponent<Counter>();
  world.Step(1.0 / 60);
  EXPECT_FALSE(r->IsVisible());
  EXPECT_EQ(counter->shown + counter->hidden, 0) << "never seen: no callbacks";

  prop->GetTransform().SetPosition({0, 0, 50});
  // Three frames in view still give one call: the hook marks the change, not each visible frame.
  world.StepFrames(3);
  EXPECT_TRUE(r->IsVisible());
  EXPECT_EQ(counter->shown, 1);

  r->SetEnabled(false);  // a switched-off renderer is seen by nobody
  world.Step(1.0 / 60);
  EXPECT_EQ(counter->hidden, 1);
  // Coming back counts as a new appearance, so shown rises to 2.
  r->SetEnabled(true);
  world.Step(1.0 / 60);
  EXPECT_EQ(counter->shown, 2);

  // With its only camera off, nothing sees the prop, and that is reported as a change too.
  cam->SetEnabled(false);
  world.StepFrames(2);
  EXPECT_FALSE(r->IsVisible());
  EXPECT_EQ(counter->hidden, 2);
}

// Destroys its object the moment a camera sees it (a pickup that vanishes on sight).
struct Vanish : Component, VisibilityReceiver {
  void OnBecameVisible() override { GetWorld()->Destroy(GetGameObject()); }
};

TEST_F(CameraFixture, ObjectsDestroyedFromVisibilityHooksLeaveNoStaleViews) {
  auto* culling = CullingSystem::Install(world);
  MakeCamera();
  // At depth 20 the view is about 6.5 wide to each side, so x = 0, 1 and 2 are all seen in the
  // same frame.
  for (int i = 0; i < 3; ++i) {
    GameObject* g = world.CreateObject("Pickup");
    g->GetTransform().SetPosition({static_cast<float>(i), 0, 20});
    g->AddComponent<Probe>();
    g->AddComponent<Vanish>();
  }
  world.Step(1.0 / 60);
  ASSERT_EQ(culling->Views().size(), 1u);
  EXPECT_TRUE(culling->Views()[0].visible.empty()) << "destroyed renderers are dropped from the camera's list";
  world.StepFrames(2);
  // All three share this name, so null means that none of them is left.
  EXPECT_EQ(world.Find("Pickup"), nullptr);
}

}  // namespace
