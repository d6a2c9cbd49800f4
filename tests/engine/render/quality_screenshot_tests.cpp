// Draws the render demo in a real window at the lowest and the full quality level (run under
// xvfb-run) and checks that the level changes the picture the way it says; and draws meshes in fog
// of every mode, with and without a texture, against the fog the scene asks for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <nlohmann/json.hpp>

#include "engine/core/device.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/platform/window_backend.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_settings.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_module.h"
#include "tests/engine/render/demo_window.h"
#include "game/effects/glimo_radial_blur.h"

using namespace engine;

namespace {

constexpr int kW = 720, kH = 1280;

// Hard edges in a box: horizontal neighbours whose colours differ by more than a third of the range.
// A picture drawn at half resolution and stretched turns each into two softer steps.
int HardEdges(const std::vector<uint8_t>& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x + 1 < x1; ++x) {
      int d = 0;
      for (int c = 0; c < 3; ++c) {
        size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c);
        d += std::abs(static_cast<int>(p[i]) - static_cast<int>(p[i + 4]));
      }
      if (d > 255) ++n;
    }
  return n;
}

double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1) {
  double d = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n)
      for (int c = 0; c < 3; ++c) {
        size_t i = (static_cast<size_t>(y) * kW + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c);
        d += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
      }
  return d / (n * 3 * 255.0);
}

TEST(QualityScreenshot, LowestLevelDrawsCoarserAndWithoutBlurTheFullLevelDoesNot) {
  Screen::Reset();
  ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  World world(std::make_unique<TestClock>(), 1);
  WindowBackend* window = render_test::OpenDemoWindow(world);
  ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
  world.StepFrames(30);
  auto* blur = world.FindObjectOfType<Quellar::GlimoRadialBlur>(true);
  ASSERT_NE(blur, nullptr);

  struct Frames {
    std::vector<uint8_t> sharp, blurred;
  };
  auto draw = [&](int level) {
    QualitySettings::SetQualityLevel(level);
    Frames f;
    blur->SetEnabled(false);
    world.Step(0);  // no time passes: only the quality changes the picture
    f.sharp = window->ReadFrame();
    blur->SetEnabled(true);
    world.Step(0);
    f.blurred = window->ReadFrame();
    return f;
  };
  const Frames good = draw(3), fastest = draw(0);
  QualitySettings::SetQualityLevel(3);

  // The 3D picture (grass, road and car) at half resolution has soft edges; the UI stays as sharp.
  const int goodEdges = HardEdges(good.sharp, 0, 560, kW, 1060), fastEdges = HardEdges(fastest.sharp, 0, 560, kW, 1060);
  EXPECT_GT(goodEdges, 50) << fastEdges;
  EXPECT_LT(fastEdges, goodEdges / 2) << goodEdges << " vs " << fastEdges;
  EXPECT_LT(Difference(good.sharp, fastest.sharp, 30, 24, 690, 270), 0.002) << "the UI does not change with the level";
  // The radial blur smears the edges at the full level and is off at the lowest.
  EXPECT_GT(Difference(good.sharp, good.blurred, 0, 560, 120, 760), 0.01);
  EXPECT_LT(Difference(fastest.sharp, fastest.blurred, 0, 560, 120, 760), 0.001);
}

// Every level draws the blur its taps say, whichever way the scene reaches it: into the window
// (full scale: the blur goes over it) or into a smaller picture (the blur mixed in as it is
// stretched). The middle stays sharp, the UI is untouched, a level without taps shows no blur.
TEST(QualityScreenshot, EachLevelBlursAsItsTapsSay) {
  Screen::Reset();
  ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  World world(std::make_unique<TestClock>(), 1);
  WindowBackend* window = render_test::OpenDemoWindow(world);
  ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
  world.StepFrames(30);
  auto* blur = world.FindObjectOfType<Quellar::GlimoRadialBlur>(true);
  ASSERT_NE(blur, nullptr);
  for (int level = 0; level < 6; ++level) {
    const RenderQuality q = RenderQuality::ForLevel(level);
    SCOPED_TRACE("level " + std::to_string(level) + ", scale " + std::to_string(q.renderScale) + ", taps " +
                 std::to_string(q.radialBlurSamples));
    QualitySettings::SetQualityLevel(level);
    blur->SetEnabled(false);
    world.Step(0);
    world.Step(0);  // a level chosen now warms its passes in the frames after
    const std::vector<uint8_t> sharp = window->ReadFrame();
    blur->SetEnabled(true);
    world.Step(0);
    const std::vector<uint8_t> blurred = window->ReadFrame();
    const double edge = Difference(sharp, blurred, 0, 560, 120, 760);
    if (q.radialBlurSamples > 0) {
      EXPECT_GT(edge, 0.01) << "the edges are blurred";
      EXPECT_LT(Difference(sharp, blurred, 340, 620, 380, 660), edge / 2) << "the middle stays sharp";
    } else {
      EXPECT_LT(edge, 0.001) << "no blur at this level";
    }
    EXPECT_LT(Difference(sharp, blurred, 30, 24, 690, 270), 0.002) << "the UI is drawn after the effect";
  }
  QualitySettings::SetQualityLevel(3);
}

}  // namespace

namespace {

// Two unlit boxes side by side in fog, the left one without a texture, the right one with the
// plain white texture: both must show the same colour, mixed with the fog as the scene's fog says.
TEST(FogScreenshot, EveryFogModeMixesTexturedAndUntexturedMeshesAlike) {
  struct Case {
    const char* what;
    nlohmann::json fog;
  } cases[] = {
      {"no fog", {{"fog", false}}},
      {"linear", {{"fog", true}, {"fogMode", "Linear"}, {"fogStart", 10}, {"fogEnd", 30}}},
      {"exponential", {{"fog", true}, {"fogMode", "Exponential"}, {"fogDensity", 0.035}}},
      {"exponential squared", {{"fog", true}, {"fogMode", "ExponentialSquared"}, {"fogDensity", 0.042}}},
  };
  const Vector3 base(0.8f, 0.4f, 0.2f), fogColor(0.1f, 0.3f, 0.9f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen::Reset();
    QualitySettings::SetQualityLevel(3);  // the full look: the fog as the scene gives it
    ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
    World world(std::make_unique<TestClock>(), 1);
    WindowBackend* window = render_test::OpenWindow(world);
    ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
    nlohmann::json settings = c.fog;
    settings["type"] = "RenderSettings";
    settings["fogColor"] = {fogColor.r, fogColor.g, fogColor.b, 1};
    auto box = [&](float x, bool textured) {
      nlohmann::json material = {{"shader", "Unlit/Color"}, {"color", {base.r, base.g, base.b, 1}}};
      if (textured) material["texture"] = "builtin:white";
      return nlohmann::json{{"name", textured ? "Textured" : "Plain"},
                            {"position", {x, 0, 20}},
                            {"components",
                             {{{"type", "MeshRenderer"},
                               {"mesh", {{"primitive", "box"}, {"size", {4, 4, 1}}}},
                               {"material", material}}}}};
    };
    nlohmann::json scene = {
        {"name", "Fog"},
        {"objects",
         {{{"name", "Environment"}, {"components", {settings}}},
          {{"name", "Camera"},
           {"components",
            {{{"type", "Camera"}, {"fieldOfView", 60}, {"near", 0.3}, {"far", 300}, {"clearFlags", "SolidColor"},
              {"backgroundColor", {0, 0, 0, 1}}}}}},
          box(-3, false),
          box(3, true)}}};
    ObjectLoader::LoadScene(world, scene, "Fog");
    world.StepFrames(3);
    std::vector<uint8_t> p = window->ReadFrame();
    ASSERT_EQ(p.size(), static_cast<size_t>(kW) * kH * 4);
    // The boxes' front faces at z 19.5, 3 m either side of the view's middle: pixels 189 and 531.
    const float factor = RenderSettings::Current(world).FogFactor(std::sqrt(3.0f * 3.0f + 19.5f * 19.5f));
    const Vector3 expected = glm::mix(fogColor, base, factor);
    for (int x : {189, 531}) {
      SCOPED_TRACE(x < kW / 2 ? "untextured" : "textured");
      size_t i = (static_cast<size_t>(kH / 2) * kW + static_cast<size_t>(x)) * 4;
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(p[i + static_cast<size_t>(ch)] / 255.0f, expected[ch], 3.0f / 255.0f) << "channel " << ch;
    }
    const size_t left = (static_cast<size_t>(kH / 2) * kW + 189) * 4, right = (static_cast<size_t>(kH / 2) * kW + 531) * 4;
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(p[left + static_cast<size_t>(ch)], p[right + static_cast<size_t>(ch)], 1) << "channel " << ch;
  }
}

}  // namespace

namespace {

// Three cameras in one frame, at a level that draws the scene smaller and stretches it and at one
// that draws it at full size: a red full-screen camera; a camera over the right half that clears
// only depth and sees a green box (the red shows around it); a blue camera over the bottom-left
// quarter. Each keeps to its rectangle and a depth-only camera draws over what is already there.
TEST(CameraStackScreenshot, CamerasDrawIntoTheirRectanglesOverTheCamerasBefore) {
  for (int level : {1, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Screen::Reset();
    QualitySettings::SetQualityLevel(level);
    ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
    World world(std::make_unique<TestClock>(), 1);
    WindowBackend* window = render_test::OpenWindow(world);
    ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
    auto camera = [](const char* name, nlohmann::json fields, float y) {
      fields["type"] = "Camera";
      fields["fieldOfView"] = 60;
      fields["near"] = 0.3;
      fields["far"] = 100;
      return nlohmann::json{{"name", name}, {"position", {0, y, 0}}, {"components", {fields}}};
    };
    nlohmann::json scene = {
        {"name", "Stack"},
        {"objects",
         {camera("Red", {{"clearFlags", "SolidColor"}, {"backgroundColor", {1, 0, 0, 1}}, {"depth", 0}}, 0),
          camera("Over", {{"clearFlags", "Depth"}, {"depth", 10}, {"rect", {0.5, 0, 0.5, 1}}}, -1000),
          camera("Blue",
                 {{"clearFlags", "SolidColor"}, {"backgroundColor", {0, 0, 1, 1}}, {"depth", 20},
                  {"rect", {0, 0, 0.5, 0.5}}},
                 -2000),
          {{"name", "GreenBox"},
           {"position", {0, -1000, 20}},
           {"components",
            {{{"type", "MeshRenderer"},
              {"mesh", {{"primitive", "box"}, {"size", {4, 4, 1}}}},
              {"material", {{"shader", "Unlit/Color"}, {"color", {0, 1, 0, 1}}}}}}}}}}};
    ObjectLoader::LoadScene(world, scene, "Stack");
    world.StepFrames(3);
    const std::vector<uint8_t> p = window->ReadFrame();
    ASSERT_EQ(p.size(), static_cast<size_t>(kW) * kH * 4);
    struct Probe {
      const char* what;
      int x, y;  // top row first
      int r, g, b;
    } probes[] = {
        {"the red camera, top left", 180, 320, 255, 0, 0},
        {"the red camera through the depth-only one, right half near the top", 540, 60, 255, 0, 0},
        {"the depth-only camera's box, middle of the right half", 540, 640, 0, 255, 0},
        {"the blue camera, bottom left", 180, 960, 0, 0, 255},
        {"the red camera just above the blue one", 180, 600, 255, 0, 0},
    };
    for (const Probe& pr : probes) {
      SCOPED_TRACE(pr.what);
      const size_t i = (static_cast<size_t>(pr.y) * kW + static_cast<size_t>(pr.x)) * 4;
      EXPECT_NEAR(p[i], pr.r, 2);
      EXPECT_NEAR(p[i + 1], pr.g, 2);
      EXPECT_NEAR(p[i + 2], pr.b, 2);
    }
  }
  QualitySettings::SetQualityLevel(3);
}

}  // namespace

namespace {

// A camera looking level at an empty world: down the middle of the picture each pixel of sky is the
// gradient's colour for its view ray (from the horizon up to the top by the square root of the ray's
// height), close to the horizon where the gradient is steepest as well as far above and below it.
TEST(SkyScreenshot, TheSkyFollowsItsGradientDownTheViewAtEveryScale) {
  const Vector3 top(0.1f, 0.3f, 0.9f), horizon(0.9f, 0.8f, 0.6f), bottom(0.2f, 0.6f, 0.2f);
  for (int level : {1, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Screen::Reset();
    QualitySettings::SetQualityLevel(level);
    ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
    World world(std::make_unique<TestClock>(), 1);
    WindowBackend* window = render_test::OpenWindow(world);
    ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
    nlohmann::json scene = {
        {"name", "Sky"},
        {"objects",
         {{{"name", "Environment"},
           {"components",
            {{{"type", "RenderSettings"},
              {"fog", false},
              {"skyTop", {top.r, top.g, top.b, 1}},
              {"skyHorizon", {horizon.r, horizon.g, horizon.b, 1}},
              {"skyBottom", {bottom.r, bottom.g, bottom.b, 1}}}}}},
          {{"name", "Camera"},
           {"components",
            {{{"type", "Camera"}, {"fieldOfView", 60}, {"near", 0.3}, {"far", 300}, {"clearFlags", "Skybox"}}}}}}}};
    ObjectLoader::LoadScene(world, scene, "Sky");
    world.StepFrames(3);
    const std::vector<uint8_t> p = window->ReadFrame();
    ASSERT_EQ(p.size(), static_cast<size_t>(kW) * kH * 4);
    const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
    for (int row : {40, 300, 560, 620, 636, 644, 660, 720, 1000, 1240}) {
      SCOPED_TRACE("row " + std::to_string(row));
      const float ndc = 1.0f - (static_cast<float>(row) + 0.5f) * 2.0f / kH;  // +1 at the top
      const float up = ndc * tanHalf / std::sqrt(1.0f + ndc * tanHalf * ndc * tanHalf);
      const Vector3 expected = up >= 0 ? glm::mix(horizon, top, std::sqrt(up)) : glm::mix(horizon, bottom, std::sqrt(-up));
      const size_t i = (static_cast<size_t>(row) * kW + kW / 2) * 4;
      for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(p[i + static_cast<size_t>(ch)], expected[ch] * 255.0f, 4.0f) << "channel " << ch;
    }
  }
  QualitySettings::SetQualityLevel(3);
}

}  // namespace
