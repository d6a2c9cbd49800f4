// Draws the render demo in a real window at the lowest and the full quality level (run under
// xvfb-run) and checks that the level changes the picture the way it says.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/device.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/platform/window_backend.h"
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

}  // namespace
