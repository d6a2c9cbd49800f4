// Culling works from the registered renderers, cameras and lights; the contact shadow finds its
// ground among what the cameras saw.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/culling_system.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

using namespace engine;

namespace {

// Tests culling by building small worlds, stepping frames and comparing the views, each renderer's
// own flag and the callback counts with what the camera should have seen. The counter sits beside
// a renderer and tallies the callbacks, while one fixture supplies the world with its culling
// system and another builds blocks for a contact shadow to fall on. Views change only when a frame
// runs, so tests step the world between a change and its check. Screen state is shared between
// tests and is reset before and after each one that uses a fixture.
struct VisibilityCounter : Component, VisibilityReceiver {
  int shown = 0, hidden = 0;
  void OnBecameVisible() override { ++shown; }
  void OnBecameInvisible() override { ++hidden; }
};

// Members initialise in declaration order and before SetUp runs, so world must stay above culling,
// whose initialiser installs into it.
struct Culling : ::testing::Test {
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
  World world{std::make_unique<TestClock>()};
  CullingSystem* culling = CullingSystem::Install(world);
  Camera* MakeCamera(float depth = 0) {
    GameObject* g = world.CreateObject("Cam");
    auto* c = g->AddComponent<Camera>();
    c->SetDepth(depth);
    return c;
  }
  // A unit box in front of the camera (which looks along +z from the origin).
  MeshRenderer* MakeBox(const std::string& name, Vector3 at, GameObject* parent = nullptr) {
    GameObject* g = world.CreateObject(name, parent);
    g->GetTransform().SetPosition(at);
    g->AddComponent<MeshFilter>()->SetMesh(Mesh::Box());
    return g->AddComponent<MeshRenderer>();
  }
  // True if at least one camera's view from the latest pass lists the renderer. Before the first
  // step, or after a change not yet stepped, the answer describes the older state. Only pointers
  // are compared; r itself is not read.
  bool Seen(const Renderer* r) const {
    for (const auto& v : culling->Views())
      for (const Renderer* s : v.visible)
        if (s == r) return true;
    return false;
  }
};

// With a full pass, and with the headless pass over the listened renderers only.
struct CullingEitherWay : Culling, ::testing::WithParamInterface<bool> {};

// Both modes must give the same table. The counter beside the box is what makes that possible:
// with listeners only, a box without a receiver would not be tested at all.
TEST_P(CullingEitherWay, WhatIsSeenFollowsEveryWayOfSwitchingOnAndOff) {
  culling->SetListenersOnly(GetParam());
  MakeCamera();
  GameObject* group = world.CreateObject("Group");
  MeshRenderer* box = MakeBox("Box", {0, 0, 20}, group);
  auto* counter = box->GetGameObject()->AddComponent<VisibilityCounter>();
  world.Step(1.0 / 60);
  ASSERT_TRUE(Seen(box));
  ASSERT_EQ(counter->shown, 1);

  // The shown and hidden figures are running totals since the test began, not the change made by
  // one case.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool seen;
    int shown, hidden;
  };
  // Each case starts from the state the one before left, so rows cannot be reordered or removed
  // alone. For example, the box is at z = -20 when its parent moves from 0 to 40, which carries it
  // to z = 20 and raises shown from 2 to 3. Rows whose counts repeat the previous ones check that
  // no callback is sent when the box is visible both before and after.
  const std::vector<Case> cases = {
      {"its parent switched off", [&] { group->SetActive(false); }, false, 1, 1},
      {"its parent switched on", [&] { group->SetActive(true); }, true, 2, 1},
      {"moved behind the camera", [&] { box->GetTransform().SetPosition({0, 0, -20}); }, false, 2, 2},
      {"parent moved so the box is in front again", [&] { group->GetTransform().SetPosition({0, 0, 40}); }, true, 3, 2},
      {"the mesh grown past the far plane", [&] { box->GetTransform().SetLocalScale({1, 1, 3000}); }, true, 3, 2},
      {"off and on within one frame", [&] { box->SetEnabled(false); box->SetEnabled(true); }, true, 3, 2},
      {"renderer off", [&] { box->SetEnabled(false); }, false, 3, 3},
      {"renderer on", [&] { box->SetEnabled(true); }, true, 4, 3},
  };
  for (const Case& c : cases) {
    c.change();
    world.Step(1.0 / 60);
    EXPECT_EQ(Seen(box), c.seen) << c.what;
    EXPECT_EQ(box->IsVisible(), c.seen) << c.what;
    EXPECT_EQ(counter->shown, c.shown) << c.what;
    EXPECT_EQ(counter->hidden, c.hidden) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(FullOrListenersOnly, CullingEitherWay, ::testing::Bool());

// All three boxes stand in front of the camera, at x = 0, 2 and -2, so only the presence of a
// listener can explain why one is seen and another is not.
TEST_F(Culling, ListenersOnlyTestsJustTheRenderersSomethingListensTo) {
  culling->SetListenersOnly(true);
  MakeCamera();
  MeshRenderer* plain = MakeBox("Plain", {0, 0, 20});
  MeshRenderer* heard = MakeBox("Heard", {2, 0, 20});
  auto* heardCounter = heard->GetGameObject()->AddComponent<VisibilityCounter>();
  MeshRenderer* late = MakeBox("Late", {-2, 0, 20});
  world.Step(1.0 / 60);
  EXPECT_FALSE(Seen(plain));
  EXPECT_FALSE(plain->IsVisible());
  EXPECT_TRUE(Seen(heard));
  EXPECT_EQ(heardCounter->shown, 1);
  EXPECT_FALSE(Seen(late));

  // A listener added beside a renderer already switched on is heard from the next pass.
  auto* lateCounter = late->GetGameObject()->AddComponent<VisibilityCounter>();
  world.Step(1.0 / 60);
  EXPECT_TRUE(Seen(late));
  EXPECT_EQ(lateCounter->shown, 1);

  // A listener gone: its renderer drops out of the views, and nothing is owed to the freed one.
  world.Destroy(heardCounter);
  world.FlushDestroyed();
  world.Step(1.0 / 60);
  EXPECT_FALSE(Seen(heard));
  EXPECT_TRUE(Seen(late));

  // Back to full passes: every renderer counts again.
  culling->SetListenersOnly(false);
  world.Step(1.0 / 60);
  EXPECT_TRUE(Seen(plain));
  EXPECT_TRUE(Seen(heard));
  // Late stayed in view through the change of mode, so the switch itself must not send it a hidden
  // callback.
  EXPECT_EQ(lateCounter->hidden, 0);
}

// After the destroy, box dangles, so the check goes through the view instead. The single camera
// gives one view, and at() throws if there is none.
TEST_F(Culling, ADestroyedVisibleRendererIsOwedNothing) {
  MakeCamera();
  MeshRenderer* box = MakeBox("Box", {0, 0, 20});
  world.Step(1.0 / 60);
  ASSERT_TRUE(box->IsVisible());
  world.Destroy(box->GetGameObject());  // outside a frame: at once
  world.StepFrames(2);                  // must not touch the freed renderer
  EXPECT_TRUE(culling->Views().at(0).visible.empty());
}

// No frame is stepped here: the lists must follow each switch at once. Depths 5, -1 and 0 are
// created out of order, so creation order would fail the comparison.
TEST_F(Culling, CamerasAndLightsAreTheEnabledOnesCamerasByDepth) {
  Camera* back = MakeCamera(5);
  Camera* front = MakeCamera(-1);
  Camera* off = MakeCamera(0);
  off->GetGameObject()->SetActive(false);
  EXPECT_EQ(Camera::AllCameras(world), (std::vector<Camera*>{front, back}));
  front->GetGameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::Main(world), front);
  front->SetEnabled(false);
  // The other enabled camera has no MainCamera tag, and it must not stand in for the disabled one.
  EXPECT_EQ(Camera::Main(world), nullptr);
  off->GetGameObject()->SetActive(true);
  EXPECT_EQ(Camera::AllCameras(world), (std::vector<Camera*>{off, back}));

  Light* sun = world.CreateObject("Sun")->AddComponent<Light>();
  Light* lamp = world.CreateObject("Lamp")->AddComponent<Light>();
  EXPECT_EQ(Light::AllLights(world), (std::vector<Light*>{sun, lamp}));
  lamp->GetGameObject()->SetActive(false);
  EXPECT_EQ(Light::AllLights(world), (std::vector<Light*>{sun}));
  world.Destroy(sun->GetGameObject());
  world.FlushDestroyed();
  EXPECT_TRUE(Light::AllLights(world).empty());
}

struct Shadow : ::testing::TestWithParam<bool> {  // with a culling pass, or without any
  void SetUp() override { Screen::Reset(); }
  void TearDown() override { Screen::Reset(); }
  World world{std::make_unique<TestClock>()};
  // The mesh is a unit box, so its scale is its size and its top lies at center.y + size.y / 2:
  // the road's is -0.25 + 0.5 = 0.25. A child's scale is multiplied by its parent's.
  GameObject* Block(const std::string& name, Vector3 center, Vector3 size, GameObject* parent = nullptr) {
    GameObject* g = world.CreateObject(name, parent);
    g->GetTransform().SetPosition(center);
    g->GetTransform().SetLocalScale(size);
    g->AddComponent<MeshFilter>()->SetMesh(Mesh::Box());
    g->AddComponent<MeshRenderer>();
    return g;
  }
};

TEST_P(Shadow, LiesOnTheHighestGroundTopBelowNotOnTheCasterItself) {
  Block("Road", {0, -0.25f, 100}, {20, 1, 400});  // top at 0.25 (the fallback height is 0)
  Block("Ramp", {0, 1.5f, 30}, {4, 3, 4});       // top at 3, only under z = 30
  Block("Bridge", {0, 20.5f, 60}, {20, 1, 10});  // top at 21, above the car at z = 60
  GameObject* car = Block("Car", {0, 0, 0}, {2, 1, 4});
  Block("Spoiler", {0, 0.6f, -1.5f}, {0.5f, 0.5f, 0.25f}, car);  // a part of the car
  Block("Phantom", {0, 1, 90}, {2, 1.5f, 4})->SetLayer(9);  // top at 1.75, on a layer that is no ground
  auto* shadow = car->AddComponent<ContactShadow>();
  shadow->fadeHeight = 10;
  // Clears bit 9 alone, so the phantom's layer is left out and all others remain ground.
  shadow->groundLayers = ~(1u << 9);
  // Without the parameter there is neither a culling system nor a camera, and the same table must
  // still hold.
  if (GetParam()) {
    CullingSystem::Install(world);
    GameObject* eye = world.CreateObject("Eye");
    eye->GetTransform().SetPosition({0, 40, -60});
    eye->GetTransform().LookAt({0, 0, 60});
    eye->AddComponent<Camera>();
  }

  // Alpha falls linearly with the height of the car's position above the ground: 0.6 * (1 - height
  // / fadeHeight). At y = 5 over the road the height is 4.75, giving 1 - 0.475. With the wheels
  // sunk in, the position is below the road top and alpha stays at the full 0.6.
  struct Case {
    const char* what;
    Vector3 carAt;
    bool visible;
    float groundY;
    float alpha;  // of opacity 0.6
  };
  const Case cases[] = {
      {"on the road, wheels sunk in", {0, -0.2f, 0}, true, 0.25f, 0.6f},
      {"high above the road", {0, 5, 0}, true, 0.25f, 0.6f * (1 - 0.475f)},
      {"above the ramp", {0, 5, 30}, true, 3.0f, 0.6f * (1 - 0.2f)},
      {"under the bridge", {0, 1, 60}, true, 0.25f, 0.6f * (1 - 0.075f)},
      {"above a block on a layer left out of the ground", {0, 3, 90}, true, 0.25f, 0.6f * (1 - 0.275f)},
      {"beside the road: the fallback height", {50, 2, 0}, true, 0.0f, 0.6f * (1 - 0.2f)},
      {"below the fallback height, nothing under", {50, -3, 0}, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    car->GetTransform().SetPosition(c.carAt);
    world.Step(1.0 / 60);  // culls, then the next LateUpdate places the shadow
    world.Step(1.0 / 60);
    const auto& p = shadow->Current();
    EXPECT_EQ(p.visible, c.visible) << c.what;
    // A hidden shadow has no placement worth checking; the zeros in that row are fillers.
    if (!c.visible) continue;
    EXPECT_NEAR(p.center.y, c.groundY + 0.02f, 1e-3f) << c.what;
    EXPECT_NEAR(p.center.z, c.carAt.z, 1e-3f) << c.what;
    EXPECT_NEAR(p.alpha, c.alpha, 1e-3f) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(CulledOrNot, Shadow, ::testing::Bool());

// The road's top is at 0.5, right under the car at y = 1, so a full pass would offer ground. With
// listeners only and no listener, the views are empty, and the shadow must stay hidden instead of
// dropping to the fallback height.
TEST(ShadowUndrawn, StaysUnplacedWhereNothingIsDrawn) {
  World world{std::make_unique<TestClock>()};
  GameObject* road = world.CreateObject("Road");
  road->AddComponent<MeshFilter>()->SetMesh(Mesh::Box());
  road->AddComponent<MeshRenderer>();
  road->GetTransform().SetLocalScale({20, 1, 400});
  GameObject* car = world.CreateObject("Car");
  car->GetTransform().SetPosition({0, 1, 0});
  auto* shadow = car->AddComponent<ContactShadow>();
  CullingSystem::Install(world)->SetListenersOnly(true);
  world.CreateObject("Eye")->AddComponent<Camera>();
  world.StepFrames(2);
  EXPECT_FALSE(shadow->Current().visible);
}

}  // namespace
