// Draws the render demo in a real window (run under xvfb-run: Mesa's software renderer) and checks
// the picture: written as a PNG, many colours, and the expected things where they belong. ctest runs
// it twice: on desktop OpenGL and, with QUELLAR_GLES=1, on an OpenGL ES 3.0 context through EGL (the
// phone's API); the picture of each is kept, and the desktop run also compares the two.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/platform/gl_api.h"
#include "engine/platform/window_backend.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_module.h"
#include "tests/engine/render/demo_window.h"
#include "game/effects/glimo_radial_blur.h"

using namespace engine;

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  Vector3 At(int x, int y) const {  // top-left origin, 0..1
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    return Vector3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
  }
  /// Mean colour of a box around (x, y).
  Vector3 Mean(int x, int y, int r = 4) const {
    Vector3 s(0);
    int n = 0;
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i) {
        s += At(i, j);
        ++n;
      }
    return s / static_cast<float>(n);
  }
};

std::string Show(Vector3 c) {
  char b[64];
  std::snprintf(b, sizeof(b), "(%.2f, %.2f, %.2f)", c.r, c.g, c.b);
  return b;
}

TEST(RenderDemoScreenshot, DemoSceneIsDrawnWithItsParts) {
  Screen::Reset();
  ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  World world(std::make_unique<TestClock>(), 1);
  WindowBackend* window = render_test::OpenDemoWindow(world);
  ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
  EXPECT_EQ(gl::IsEs(), WindowBackend::WantsGles({})) << "the context is the kind asked for";
  const std::string path =
      std::string(QUELLAR_BINARY_DIR) + (gl::IsEs() ? "/demo_screenshot_gles.png" : "/demo_screenshot.png");
  std::remove(path.c_str());
  window->RequestScreenshot(path, 40);
  world.StepFrames(40);
  ASSERT_TRUE(window->ScreenshotWritten());

  Picture p;
  int n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 4);
  ASSERT_NE(data, nullptr) << "the PNG reads back";
  p.rgba.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 4);
  stbi_image_free(data);
  ASSERT_EQ(p.w, 720);
  ASSERT_EQ(p.h, 1280);

  std::set<int> colours;
  for (int y = 0; y < p.h; y += 3)
    for (int x = 0; x < p.w; x += 3) {
      Vector3 c = p.At(x, y) * 15.0f;
      colours.insert(static_cast<int>(c.r) * 256 + static_cast<int>(c.g) * 16 + static_cast<int>(c.b));
    }
  EXPECT_GT(colours.size(), 60u) << "a real picture, not a blank or flat one";

  struct Region {
    const char* what;
    int x, y;
    bool (*ok)(Vector3);
  } regions[] = {
      {"sky beside the panel is blue", 12, 280, [](Vector3 c) { return c.b > c.r + 0.1f && c.b > 0.5f; }},
      {"the panel is dark blue", 40, 170, [](Vector3 c) { return c.r < 0.2f && c.b < 0.35f && c.b >= c.r; }},
      {"the bar's filled part is green", 120, 230, [](Vector3 c) { return c.g > 0.7f && c.r < 0.4f; }},
      {"the bar's empty part is grey-blue", 620, 230, [](Vector3 c) { return c.g < 0.35f && c.b > c.r; }},
      {"the button is orange", 210, 1110, [](Vector3 c) { return c.r > 0.9f && c.g > 0.4f && c.g < 0.7f && c.b < 0.25f; }},
      {"grass at the left edge", 8, 600, [](Vector3 c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; }},
  };
  for (const auto& r : regions) {
    Vector3 c = p.Mean(r.x, r.y);
    EXPECT_TRUE(r.ok(c)) << r.what << ": " << Show(c);
  }

  // The car: red pixels in the lower middle; the title: white pixels in the panel.
  int red = 0, white = 0;
  for (int y = 700; y < 1060; y += 2)
    for (int x = 200; x < 520; x += 2) {
      Vector3 c = p.At(x, y);
      if (c.r > 0.5f && c.g < 0.25f && c.b < 0.25f) ++red;
    }
  for (int y = 40; y < 110; ++y)
    for (int x = 100; x < 620; ++x)
      if (glm::all(glm::greaterThan(p.At(x, y), Vector3(0.9f)))) ++white;
  EXPECT_GT(red, 200) << "the red car is drawn";
  EXPECT_GT(white, 300) << "the title text is drawn";

  // The camera's radial blur: the middle of the picture stays, the edges smear towards it. Once,
  // the blur goes over the scene where it was drawn (the window); twice, the first pass needs the
  // picture as a texture and copies it off the window.
  auto* blur = world.FindObjectOfType<Quellar::GlimoRadialBlur>(true);
  ASSERT_NE(blur, nullptr);
  std::vector<uint8_t> sharp = window->ReadFrame();
  double edgeOnce = 0;
  for (int iteration : {1, 2}) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    blur->SetEnabled(true);
    blur->iteration = iteration;
    world.Step(0);  // no time passes: only the blur changes the picture
    world.Step(0);
    std::vector<uint8_t> blurred = window->ReadFrame();
    if (iteration == 2)
      engine::WritePng(std::string(QUELLAR_BINARY_DIR) + "/demo_blurred.png", 720, 1280, blurred);  // to look at
    auto diff = [&](int x0, int y0, int x1, int y1) {
      double d = 0;
      int count = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++count)
          for (int c = 0; c < 3; ++c) {
            size_t i = (static_cast<size_t>(y) * 720 + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c);
            d += std::abs(static_cast<int>(sharp[i]) - static_cast<int>(blurred[i]));
          }
      return d / (count * 3 * 255.0);
    };
    double centre = diff(340, 620, 380, 660), edge = diff(0, 560, 120, 760);
    EXPECT_GT(edge, 0.01) << "the edges are blurred";
    EXPECT_LT(centre, edge) << "the centre stays sharper than the edges";
    EXPECT_LT(diff(30, 24, 690, 270), 0.002) << "the UI is drawn after the effect, unblurred";
    if (iteration == 1) edgeOnce = edge;
    else EXPECT_GT(edge, edgeOnce) << "blurred twice, the edges smear further";
  }
}

// Programs left for later (fog modes the content does not use, the blur's) are built when first
// wanted. One the driver refuses is logged once, not at every draw, and leaves its draws out; one
// that builds finds its uniforms, though they were asked for before it existed.
TEST(RenderDemoScreenshot, ProgramsBuiltWhenFirstWantedWorkOrAreLoggedOnce) {
  Screen::Reset();
  ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  World world(std::make_unique<TestClock>(), 1);
  WindowBackend* window = render_test::OpenDemoWindow(world);
  ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
  int errors = 0;
  const int sink = Log::AddSink([&](LogLevel level, const std::string&) { errors += level == LogLevel::Error; });
  struct Case {
    const char* what;
    const char* fragment;
    bool builds;
  } cases[] = {
      {"a fragment shader that compiles", "in vec2 vUV;\nuniform sampler2D uMainTex;\nout vec4 c;\n"
                                          "void main() { c = texture(uMainTex, vUV); }\n", true},
      {"one that does not", "void main() { this is not glsl }\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors = 0;
    GlProgram program;
    program.SetSources(c.what, shaders::kScreenVertex, c.fragment);
    EXPECT_FALSE(program.Built());
    EXPECT_EQ(program.Uniform("uMainTex") >= 0, c.builds) << "asked before anything built it";
    for (int draw = 0; draw < 3; ++draw) program.Use();
    EXPECT_EQ(program.Built(), c.builds);
    EXPECT_EQ(program.Uniform("uMainTex") >= 0, c.builds);
    EXPECT_EQ(errors, c.builds ? 0 : 1);
    gl::UseProgram(0);
  }
  Log::RemoveSink(sink);
  world.Step(0);  // the renderer goes on drawing
  EXPECT_EQ(window->ReadFrame().size(), size_t{720} * 1280 * 4);
}

// The same frame of the demo on desktop OpenGL and on OpenGL ES 3.0 agrees but for rounding: one
// renderer, one set of shaders, only the version header differs. A shader ES rejects, a call it
// lacks or a precision that bands the sky shows up here as a failed start or a picture apart.
TEST(RenderDemoScreenshot, GlesFrameMatchesDesktopGl) {
  if (WindowBackend::WantsGles({})) GTEST_SKIP() << "QUELLAR_GLES is set: this run has no desktop GL to compare";
  // Mesa gives the newest ES it has (3.2) when asked for 3.0; pin 3.0 so a later-ES call fails here.
  ::setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 0);
  std::vector<uint8_t> frames[2];
  for (int es = 0; es < 2; ++es) {
    SCOPED_TRACE(es ? "OpenGL ES" : "desktop OpenGL");
    Screen::Reset();
    ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
    World world(std::make_unique<TestClock>(), 1);
    WindowBackend* window = render_test::OpenDemoWindow(world, es != 0);
    ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
    ASSERT_EQ(gl::IsEs(), es != 0);
    const std::string version = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    if (es) {
      EXPECT_EQ(version.rfind("OpenGL ES 3.0", 0), 0u) << version;
    }
    world.StepFrames(40);
    frames[es] = window->ReadFrame();
    ASSERT_EQ(frames[es].size(), size_t{720} * 1280 * 4);
    WritePng(std::string(QUELLAR_BINARY_DIR) + (es ? "/compare_gles.png" : "/compare_gl.png"), 720, 1280, frames[es]);
  }
  double sum = 0;
  size_t apart = 0, worst = 0;
  for (size_t i = 0; i < frames[0].size(); i += 4) {
    int d = 0;
    for (size_t c = 0; c < 3; ++c) {
      int e = std::abs(static_cast<int>(frames[0][i + c]) - static_cast<int>(frames[1][i + c]));
      d = std::max(d, e);
      sum += e;
    }
    worst = std::max(worst, static_cast<size_t>(d));
    if (d > 24) ++apart;
  }
  const double pixels = static_cast<double>(frames[0].size() / 4);
  const double mean = sum / (pixels * 3);
  std::printf("GL vs GL ES, frame 40: mean difference %.4f of 255, worst %zu, %zu pixels (%.3f%%) apart by more than 24\n",
              mean, worst, apart, 100.0 * static_cast<double>(apart) / pixels);
  EXPECT_LT(mean, 0.5) << "the pictures agree on average";
  EXPECT_LT(static_cast<double>(apart) / pixels, 0.002) << "only edge pixels may round apart";
}

}  // namespace

// While the game loads, the renderer draws every mix of draw state once so the driver builds its
// code before play: that leaves no trace in the picture and ends within a few frames. A renderer
// that comes on has its texture uploaded at once, before anything sees it.
TEST(RenderDemoScreenshot, WarmUpLeavesNoTraceAndComingTexturesUploadBeforeTheyAreSeen) {
  Screen::Reset();
  ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  World world(std::make_unique<TestClock>(), 1);
  WindowBackend* window = render_test::OpenDemoWindow(world);
  ASSERT_NE(window, nullptr) << "no window: run under xvfb-run";
  world.StepFrames(1);
  EXPECT_FALSE(window->Renderer().WarmedUp()) << "the first picture comes before any warming";
  world.Step(0);  // from here on no time passes: only the warm-up could change the picture
  const std::vector<uint8_t> warming = window->ReadFrame();
  int frames = 2;
  while (!window->Renderer().WarmedUp() && frames < 40) {
    world.Step(0);
    ++frames;
  }
  EXPECT_TRUE(window->Renderer().WarmedUp());
  EXPECT_LE(frames, 16) << "the warm-up ends while the loading screen would still be up";
  world.Step(0);
  const std::vector<uint8_t> warm = window->ReadFrame();
  ASSERT_EQ(warming.size(), warm.size());
  size_t differ = 0;
  for (size_t i = 0; i < warm.size(); ++i)
    if (std::abs(static_cast<int>(warming[i]) - static_cast<int>(warm[i])) > 2) ++differ;
  EXPECT_EQ(differ, 0u) << "a frame drawn while warming equals one drawn after";

  // Behind the camera, so no draw would upload it.
  auto texture = std::make_shared<Texture>(16, 16, "coming");
  texture->Fill({1, 0, 0, 1});
  GameObject* g = world.CreateObject("Coming");
  g->GetTransform().SetPosition(Vector3(0, -500, -5000));
  g->AddComponent<MeshFilter>()->SetMesh(Mesh::Box());
  auto material = std::make_shared<Material>("Standard");
  material->SetMainTexture(texture);
  g->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  world.Step(0);
  EXPECT_EQ(window->Renderer().LastStats().textureUploads, 1) << "uploaded the frame it came on";
  world.Step(0);
  EXPECT_EQ(window->Renderer().LastStats().textureUploads, 0) << "and only once";
}
