// The follow camera: its pitch for the target's height, its place behind and above the target,
// and the far plane that grows with height.
#include <cmath>

#include "car_fixture.h"
#include "engine/render/camera.h"
#include "game/run/camera_script.h"

namespace run_test {

using Quellar::CameraScript;

TEST(CameraPitchTest, TenDegreesLowUpToFortyFiveHigh) {
  struct Case {
    float y, maxHight, pitch;
  };
  const Case cases[] = {
      {-5, 220, 10},   {0, 220, 10},    {10, 220, 10},     {10.5f, 220, 10.0875f}, {110, 220, 27.5f},
      {210, 220, 45},  {300, 220, 45},  {1000, 220, 45},   {55, 100, 29.6875f},
      {50, 20, 45},    // a configured height of 20 or less: full pitch as soon as the car is up
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CameraScript::PitchFor(c.y, c.maxHight), c.pitch, 1e-4f) << c.y << " / " << c.maxHight;
}

class CameraScriptTest : public CarFixture {
 protected:
  void SetUp() override {
    cameraObject = world.CreateObject("Main Camera");
    camera = cameraObject->AddComponent<engine::Camera>();
    script = cameraObject->AddComponent<CameraScript>();
    script->SetMaxHight(220.0f);
    targetObject = world.CreateObject("Target");
    world.Step(0);  // Start runs before the first frame's updates
  }
  /// The position the follow step must give for target T, camera at C, wanted distance dis.
  static Vector3 Expected(Vector3 T, Vector3 C, float dis, float pitch) {
    float d = engine::math::Distance(C, T);
    float D = d + (dis - d) * std::min(0.02f * 10.0f, 1.0f);
    float a = pitch * engine::math::Deg2Rad;
    return T + Vector3(0, D * std::sin(a) + 2, -D * std::cos(a));
  }
  engine::GameObject* cameraObject = nullptr;
  engine::Camera* camera = nullptr;
  CameraScript* script = nullptr;
  engine::GameObject* targetObject = nullptr;
};

TEST_F(CameraScriptTest, StartsWithoutTargetAndItsCullingDistances) {
  EXPECT_EQ(script->target, nullptr);
  EXPECT_FLOAT_EQ(script->cameraDis, 12.0f);
  EXPECT_FLOAT_EQ(script->nowAngle, 0.0f);
  for (int i = 0; i < 32; ++i) {
    float want = i == 12 ? 200.0f : (i == 16 ? 500.0f : 0.0f);
    EXPECT_FLOAT_EQ(script->Distances()[static_cast<size_t>(i)], want) << i;
  }
  EXPECT_TRUE(camera->LayerCullSpherical());
  Vector3 before = cameraObject->GetTransform().Position();
  script->FixedUpdate();  // no target: nothing moves
  EXPECT_EQ(cameraObject->GetTransform().Position(), before);
}

TEST_F(CameraScriptTest, FollowsBehindAndAboveItsTarget) {
  struct Case {
    const char* name;
    Vector3 target;
    float pitch;
    bool high;  // camera above y = 100
  };
  const Case cases[] = {
      {"on the road", Vector3(5, 0, 100), 10.0f, false},
      {"at 10", Vector3(5, 10, 100), 10.0f, false},
      {"at 110 with maxHight 220", Vector3(0, 110, 400), 27.5f, true},
      {"at 300", Vector3(0, 300, 900), 45.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cameraObject->GetTransform().SetPosition(c.target + Vector3(0, 20, -30));
    cameraObject->GetTransform().SetLocalEulerAngles(Vector3(0));
    targetObject->GetTransform().SetPosition(c.target);
    script->target = &targetObject->GetTransform();
    script->cameraDis = 12;
    Vector3 start = cameraObject->GetTransform().Position();
    script->FixedUpdate();
    EXPECT_NEAR(script->nowAngle, c.pitch, 1e-4f);
    Vector3 want = Expected(c.target, start, 12, c.pitch);
    EXPECT_NEAR(engine::math::Distance(cameraObject->GetTransform().Position(), want), 0.0f, 1e-3f);
    // A tenth of the way from level towards the pitch per step.
    EXPECT_NEAR(cameraObject->GetTransform().LocalEulerAngles().x, c.pitch * 0.1f, 1e-3f);
    float y = cameraObject->GetTransform().Position().y;
    float far = c.high ? y + 200.0f : 300.0f;
    EXPECT_EQ(y > 100.0f, c.high);
    EXPECT_NEAR(camera->FarClipPlane(), far, 1e-3f);
    EXPECT_NEAR(script->Distances()[16], far, 1e-3f);
    EXPECT_FLOAT_EQ(script->Distances()[12], 200.0f);
  }
}

TEST_F(CameraScriptTest, SettlesAtItsDistanceThroughTheWorldSteps) {
  targetObject->GetTransform().SetPosition(Vector3(0, 0, 0));
  script->target = &targetObject->GetTransform();
  script->cameraDis = 18;
  for (int i = 0; i < 100; ++i) world.Step(engine::Time::kFixedDeltaTime);
  Vector3 p = cameraObject->GetTransform().Position();
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_LT(p.z, 0.0f);  // behind the car
  // The distance settles where the step's own map stands still (the 2-unit lift keeps it off 18).
  float D = 0, d = 0;
  Vector3 c(0, 0, -1);
  for (int i = 0; i < 2000; ++i) c = Expected(Vector3(0), c, 18, 10);
  d = engine::math::Distance(c, Vector3(0));
  D = engine::math::Distance(p, Vector3(0));
  EXPECT_NEAR(D, d, 0.01f);
  EXPECT_GT(D, 18.0f);
  EXPECT_LT(D, 21.0f);
  EXPECT_NEAR(cameraObject->GetTransform().LocalEulerAngles().x, 10.0f, 0.01f);
}

}  // namespace run_test

namespace run_test {

// High up the view reaches the end of the fog along the ground (the world ends in fog, not in a cut
// above the road), the fog is measured from the ground below, and the near plane moves out so that
// flat ground layers a few centimetres apart stay apart in the depth buffer far away.
TEST(CameraViewTest, FlightSeesTheGroundToTheFogAndKeepsDepthPrecision) {
  struct Case {
    const char* name;
    float y, fogEnd, scale;
    float far;  // expected far plane; <0: at least the fog's end along the ground
  };
  const Case cases[] = {
      {"road, no fog", 6, 0, 1, 300},
      {"road with fog keeps its far plane", 6, 900, 1, 300},
      {"high, no fog", 250, 0, 1, 450},
      {"low flight", 60, 900, 0.8f, -1},
      {"high flight", 250, 900, 0.8f, -1},
      {"very high", 3000, 900, 1.3f, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CameraScript::View v = CameraScript::ViewFor(c.y, 150, c.fogEnd, c.scale, 30);
    if (c.far >= 0) {
      EXPECT_NEAR(v.farClip, c.far, 1e-3f);
    }
    const float partFar = c.y > 100 ? c.y + 200 : 300;
    EXPECT_GE(v.farClip, partFar);
    if (c.fogEnd > 0 && c.y > 20) {
      // Ground at the fog's end, seen from the camera: fully fogged, and inside the far plane (or capped).
      float groundEnd = std::sqrt(c.fogEnd * c.fogEnd + c.y * c.y);
      EXPECT_NEAR(v.fogEnd, groundEnd, 1e-2f);
      EXPECT_NEAR(v.fogStart, std::sqrt(150.0f * 150.0f + c.y * c.y), 1e-2f);
      EXPECT_GE(v.farClip, std::min(groundEnd * c.scale, 4000.0f));
    }
    // Depth steps at the far plane (24-bit buffer) stay below the 1.5 cm between ground layers
    // up to where the fog has hidden the ground.
    float seen = std::min(v.farClip, c.fogEnd > 0 ? v.fogEnd * c.scale : v.farClip);
    float step = seen * seen / (v.nearClip * 16777216.0f);
    if (c.y <= 1000) {
      EXPECT_LT(step, 0.015f) << "near " << v.nearClip << " far " << v.farClip;
    }
    EXPECT_GE(v.nearClip, 0.3f);
    EXPECT_LE(v.nearClip, 0.4f * 30 + 1e-4f) << "the car stays well beyond the near plane";
  }
}

}  // namespace run_test
