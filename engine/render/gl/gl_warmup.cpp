// Warming the driver's draw states while the loading screen is up. A software GL driver builds
// machine code for each new mix of program, blending, depth writes, sampled texture kind and target
// format the first time it draws with it, tens of milliseconds each: left to the game, that lands on
// the first frames of the first run, the first dialog, the first reward. Here every mix the renderer
// uses at the current quality level is drawn once into a 1x1 corner of the window (cleared by the
// frame that follows) or into a 1x1 off-screen picture, a few per frame while the game loads.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/gl_state.h"
#include "engine/render/material.h"
#include "engine/render/render_quality.h"
#include "engine/render/texture.h"

namespace engine {

using namespace gl;

namespace {

// The kinds of texture the game samples: the driver's code differs by format, filtering, wrapping,
// mip levels and whether each side is a power of two.
enum class Sample {
  White,          // the renderer's 1x1 white
  Blob,           // the contact shadow's blob, mipmapped (the game's own texture, so its upload is done too)
  Particle,       // the built-in particle dot
  Sprite,         // UI sprites: no mipmaps, repeating as content textures do; each side a power of two or not
  SpriteWide,
  SpriteTall,
  SpriteOdd,
  Glyphs,         // the text atlas, one channel
  Picture,        // an off-screen picture read back by the image effects
  Count
};

struct Step {
  enum class Program {
    Mesh, Shadow, Billboard, Sky, Blit, RadialBlur, RadialOver,
    CopyDown,  // the scene's picture copied into one of half its size (a framebuffer blit)
    Ui, UiFlat, FlowLight
  } program;
  BlendMode blend = BlendMode::Opaque;
  Sample sample = Sample::White;
  enum class Target { Window, Scene, Flat } target = Target::Window;  // Scene: with depth
  int fog = 0;  // the mesh program's fog mode
  bool nearest = false;  // sampled through the nearest-texel sampler (UI sprites shown texel for pixel)
};

// The mixes the shipped content draws with at every quality level: UI sprites and text. The
// scene's (meshes lit or unlit, opaque, alpha or additive, mostly untextured; the contact shadow's
// blob; particles; the sky; the image effects) follow the level, below.
std::vector<Step> Steps() {
  using P = Step::Program;
  using T = Step::Target;
  std::vector<Step> steps;
  // The UI first: the loading screen itself draws with it.
  for (Sample t : {Sample::White, Sample::Glyphs, Sample::Sprite, Sample::SpriteWide, Sample::SpriteTall,
                   Sample::SpriteOdd})
    steps.push_back({P::Ui, BlendMode::Alpha, t, T::Window});
  for (Sample t : {Sample::Sprite, Sample::SpriteWide, Sample::SpriteTall, Sample::SpriteOdd})
    steps.push_back({P::Ui, BlendMode::Alpha, t, T::Window, 0, true});
  steps.push_back({P::UiFlat, BlendMode::Alpha, Sample::White, T::Window});
  for (Sample t : {Sample::Sprite, Sample::SpriteOdd}) steps.push_back({P::FlowLight, BlendMode::Alpha, t, T::Window});
  return steps;
}

// How the current quality level draws: the scene into the frame's picture (with depth) stretched
// over the window, and the radial blur over that picture where the level has it. Only the passes
// the level draws are warmed (each mix is machine code the driver keeps); the blur of a level
// chosen later, in the frames after it is chosen.
enum Passes : unsigned { kScene = 1, kBlur = 2 };

unsigned PassesOf(const RenderQuality& q) { return kScene | (q.radialBlurSamples > 0 ? kBlur : 0u); }

std::vector<Step> PassSteps(unsigned passes) {
  using P = Step::Program;
  using T = Step::Target;
  std::vector<Step> steps;
  if (passes & kScene) {
    // Without fog (the ready screen, the garage) and with the linear fog of the runs' looks.
    for (int fog : {0, 1}) {
      for (BlendMode b : {BlendMode::Opaque, BlendMode::Alpha, BlendMode::Additive})
        steps.push_back({P::Mesh, b, Sample::White, T::Scene, fog});
      steps.push_back({P::Shadow, BlendMode::Alpha, Sample::Blob, T::Scene, fog});
    }
    for (BlendMode b : {BlendMode::Alpha, BlendMode::Additive})
      for (Sample t : {Sample::White, Sample::Particle}) steps.push_back({P::Billboard, b, t, T::Scene});
    steps.push_back({P::Sky, BlendMode::Opaque, Sample::White, T::Scene});
    // The picture stretched over the window.
    steps.push_back({P::Blit, BlendMode::Opaque, Sample::Picture, T::Window});
  }
  if (passes & kBlur) {
    steps.push_back({P::CopyDown, BlendMode::Opaque, Sample::Picture, T::Flat});
    steps.push_back({P::RadialBlur, BlendMode::Opaque, Sample::Picture, T::Flat});
    steps.push_back({P::RadialOver, BlendMode::Alpha, Sample::Picture, T::Scene});
  }
  return steps;
}

GLuint MakeTexture(int w, int h, bool mipmaps, GLint minFilter, GLint wrap, bool oneChannel = false) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4), 255);
  GLuint id = 0;
  GenTextures(1, &id);
  BindTexture(GL_TEXTURE_2D, id);
  PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (oneChannel) TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  else TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (mipmaps) GenerateMipmap(GL_TEXTURE_2D);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, minFilter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return id;
}

}  // namespace

struct GlRenderer::WarmUpState {
  std::vector<Step> steps;
  size_t next = 0;
  GLuint textures[static_cast<int>(Sample::Count)] = {};
  GlTarget picture;  // with depth, as the scene's off-screen picture
  GlTarget flat;     // without, as the image effects' pictures
  bool ready = false;

  ~WarmUpState() {
    if (!gl::Loaded()) return;
    for (int i = 0; i < static_cast<int>(Sample::Count); ++i) {
      const auto k = static_cast<Sample>(i);
      if (textures[i] && k != Sample::White && k != Sample::Blob && k != Sample::Particle) DeleteTextures(1, &textures[i]);
    }
    DestroyTarget(picture);
    DestroyTarget(flat);
  }
};

void GlRenderer::WarmUpDeleter::operator()(WarmUpState* w) const { delete w; }

bool GlRenderer::WarmUpWanted() const {
  return !m_WarmedUp || m_WarmUp || (PassesOf(RenderQuality::Current()) & ~m_PassesWarmed) != 0;
}

bool GlRenderer::WarmUpStep(int drawableHeight) {
  GlState& s = *m_State;
  if (!m_WarmUp) {
    m_WarmUp.reset(new WarmUpState());
    WarmUpState& w = *m_WarmUp;
    // The UI and the current level's passes while the game loads; a level's other passes once it
    // is chosen (on the settings screen or the console, frames before a run can draw them).
    const unsigned passes = PassesOf(RenderQuality::Current()) & ~m_PassesWarmed;
    if (!m_WarmedUp) w.steps = Steps();
    for (const Step& st : PassSteps(passes)) w.steps.push_back(st);
    m_PassesWarmed |= passes;
    auto set = [&](Sample k, GLuint id) { w.textures[static_cast<int>(k)] = id; };
    set(Sample::White, m_State->whiteTexture);
    // Textures the GPU cache owns; not deleted here.
    set(Sample::Blob, s.cache.Get(*Texture::BuiltIn("blob"), s.frame, true));
    set(Sample::Particle, s.cache.Get(*Texture::BuiltIn("particle"), s.frame, true));
    set(Sample::Sprite, MakeTexture(4, 4, false, GL_LINEAR, GL_REPEAT));
    set(Sample::SpriteWide, MakeTexture(3, 4, false, GL_LINEAR, GL_REPEAT));
    set(Sample::SpriteTall, MakeTexture(4, 3, false, GL_LINEAR, GL_REPEAT));
    set(Sample::SpriteOdd, MakeTexture(3, 3, false, GL_LINEAR, GL_REPEAT));
    set(Sample::Glyphs, MakeTexture(4, 4, false, GL_LINEAR, GL_CLAMP_TO_EDGE, true));
    // Off-screen pictures are sampled as they were drawn: linear, clamped, any size.
    set(Sample::Picture, MakeTexture(3, 3, false, GL_LINEAR, GL_CLAMP_TO_EDGE));
    w.ready = CreateTarget(w.picture, 1, 1, true) && CreateTarget(w.flat, 1, 1, false);
    if (!w.ready) Log::Warning("Can not make the 1x1 picture to warm the draw states in; skipping it.");
  }
  WarmUpState& w = *m_WarmUp;
  if (!w.ready) {
    m_WarmUp.reset();
    return true;
  }
  using P = Step::Program;
  // A fixed count a frame, so that a run of fixed frames (screenshots) is the same on any machine;
  // with the driver's shader cache cold each costs tens of milliseconds, warm next to nothing.
  constexpr size_t kStepsPerFrame = 4;
  const size_t last = std::min(w.steps.size(), w.next + kStepsPerFrame);
  GpuVertex tri[3];
  tri[0].position = {-1, -1, 0.5f};
  tri[1].position = {3, -1, 0.5f};
  tri[2].position = {-1, 3, 0.5f};
  tri[1].uv = {2, 0};
  tri[2].uv = {0, 2};
  const Matrix4 identity(1.0f);
  while (w.next < last) {
    const Step& st = w.steps[w.next++];
    if (st.program == P::CopyDown) {
      // The 1x1 picture with depth into the one without, filtered as the blur's copy is.
      Disable(GL_SCISSOR_TEST);
      BindFramebuffer(GL_READ_FRAMEBUFFER, w.picture.fbo);
      BindFramebuffer(GL_DRAW_FRAMEBUFFER, w.flat.fbo);
      BlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      continue;
    }
    const bool window = st.target == Step::Target::Window;
    BindFramebuffer(GL_FRAMEBUFFER, window ? 0 : st.target == Step::Target::Scene ? w.picture.fbo : w.flat.fbo);
    const int y = window ? drawableHeight - 1 : 0;  // the window's top-left pixel
    Enable(GL_SCISSOR_TEST);
    Scissor(0, y, 1, 1);
    Viewport(0, y, 1, 1);
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, w.textures[static_cast<int>(st.sample)]);
    const bool scene = st.program == P::Mesh || st.program == P::Shadow || st.program == P::Billboard ||
                       st.program == P::Sky;
    if (scene) {
      Enable(GL_DEPTH_TEST);
      DepthFunc(GL_LEQUAL);
    } else {
      Disable(GL_DEPTH_TEST);
    }
    Disable(GL_CULL_FACE);
    GlState::SetBlend(static_cast<int>(st.blend));
    GlProgram* program = nullptr;
    switch (st.program) {
      case P::Mesh:
      case P::Shadow:
        program = &s.Mesh(st.fog, st.sample != Sample::White);
        program->Use();
        program->Set("uViewProj", identity);
        program->Set("uModel", identity);
        program->Set("uNormalMatrix", identity);
        program->Set("uColor", Vector4(1.0f));
        program->Set("uLit", 1);
        program->Set("uMainTexST", Vector4(1, 1, 0, 0));
        if (st.program == P::Shadow) {
          Enable(GL_POLYGON_OFFSET_FILL);
          PolygonOffset(-1.0f, -1.0f);
        }
        break;
      case P::Billboard:
        program = &s.billboard;
        program->Use();
        program->Set("uViewProj", identity);
        program->Set("uColor", Vector4(1.0f));
        program->Set("uMainTexST", Vector4(1, 1, 0, 0));
        break;
      case P::Sky:
        program = &s.sky;
        program->Use();
        program->Set("uInverseViewProj", identity);
        DepthMask(GL_FALSE);
        break;
      case P::Blit: program = &s.blit; program->Use(); break;
      case P::RadialBlur: program = &s.radialBlur; program->Use(); program->Set("uSamples", 3); break;
      case P::RadialOver: program = &s.radialBlurOver; program->Use(); break;
      case P::CopyDown: break;  // drawn above
      case P::Ui:
        program = &s.ui;
        program->Use();
        program->Set("uCanvasToClip", identity);
        program->Set("uAlphaOnly", st.sample == Sample::Glyphs ? 1 : 0);
        break;
      case P::UiFlat:
        program = &s.uiFlat;
        program->Use();
        program->Set("uCanvasToClip", identity);
        break;
      case P::FlowLight:
        program = &s.flowLight;
        program->Use();
        program->Set("uCanvasToClip", identity);
        break;
    }
    if (st.program != P::UiFlat) program->Set("uMainTex", 0);
    if (st.nearest) BindSampler(0, s.nearestSampler[1]);
    s.stream.DrawTriangles(tri, 3);
    if (st.nearest) BindSampler(0, 0);
    if (st.program == P::Shadow) Disable(GL_POLYGON_OFFSET_FILL);
    DepthMask(GL_TRUE);
  }
  GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
  Disable(GL_DEPTH_TEST);
  Disable(GL_SCISSOR_TEST);
  BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (w.next < w.steps.size()) return false;
  m_WarmUp.reset();
  return true;
}

}  // namespace engine
