#include "engine/render/gl/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/contact_shadow.h"
#include "engine/render/culling_system.h"
#include "engine/render/gl/gl_shaders.h"
#include "engine/render/gl/gl_state.h"
#include "engine/render/gl/ui_painter.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/texture.h"
#include "engine/tween/tween_system.h"

namespace engine {

using namespace gl;

// ------------------------------------------------------------------ shared state

void GlState::ApplyMaterialValues(GlProgram& program, const Material& material) {
  for (const auto& [name, v] : material.Floats())
    if (program.Uniform(name.c_str()) >= 0) program.Set(name.c_str(), v);
  for (const auto& [name, v] : material.Colors())
    if (program.Uniform(name.c_str()) >= 0) program.Set(name.c_str(), v);
}

int GlState::AcquireTarget(int width, int height, bool withDepth) {
  width = std::max(1, width);
  height = std::max(1, height);
  for (size_t i = 0; i < targets.size(); ++i)
    if (!targetInUse[i] && targets[i].width == width && targets[i].height == height &&
        (targets[i].depth != 0) == withDepth) {
      targetInUse[i] = true;
      targetLastUsed[i] = frame;
      return static_cast<int>(i);
    }
  // Drop free targets nobody asked for in a while (the window was resized, an effect went off)
  // before making a new one; targets of several sizes live side by side while in use.
  for (size_t i = 0; i < targets.size();) {
    if (!targetInUse[i] && frame - targetLastUsed[i] > 60) {
      DestroyTarget(targets[i]);
      targets.erase(targets.begin() + static_cast<std::ptrdiff_t>(i));
      targetInUse.erase(targetInUse.begin() + static_cast<std::ptrdiff_t>(i));
      targetLastUsed.erase(targetLastUsed.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  GlTarget t;
  if (!CreateTarget(t, width, height, withDepth)) return -1;
  targets.push_back(t);
  targetInUse.push_back(true);
  targetLastUsed.push_back(frame);
  return static_cast<int>(targets.size() - 1);
}

void GlState::ReleaseAllTargets() { std::fill(targetInUse.begin(), targetInUse.end(), false); }

void GlState::DrawFullScreen() {
  GpuVertex v[6];
  const float x[6] = {-1, 1, 1, -1, 1, -1}, y[6] = {-1, -1, 1, -1, 1, 1};
  for (int i = 0; i < 6; ++i) {
    v[i].position = {x[i], y[i], 0};
    v[i].uv = {(x[i] + 1) * 0.5f, (y[i] + 1) * 0.5f};
  }
  stream.DrawTriangles(v, 6);
}

void GlState::DrawTexture(GLuint texture, GLuint fbo, int x, int y, int w, int h) {
  Disable(GL_DEPTH_TEST);
  Disable(GL_CULL_FACE);
  SetBlend(static_cast<int>(BlendMode::Opaque));
  BindFramebuffer(GL_FRAMEBUFFER, fbo);
  Viewport(x, y, w, h);
  Enable(GL_SCISSOR_TEST);
  Scissor(x, y, w, h);
  blit.Use();
  ActiveTexture(GL_TEXTURE0);
  BindTexture(GL_TEXTURE_2D, texture);
  blit.Set("uMainTex", 0);
  DrawFullScreen();
}

void GlState::SetBlend(int mode) {
  switch (static_cast<BlendMode>(mode)) {
    case BlendMode::Opaque:
      Disable(GL_BLEND);
      DepthMask(GL_TRUE);
      break;
    case BlendMode::Alpha:
      Enable(GL_BLEND);
      BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      DepthMask(GL_FALSE);
      break;
    case BlendMode::Additive:
      Enable(GL_BLEND);
      BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      DepthMask(GL_FALSE);
      break;
  }
}

// ------------------------------------------------------------------ image effects

namespace {

/// Image effects of one camera. Its picture is already in place, in its viewport of the frame's
/// picture (`kOnScreen`); an effect that wants it as a texture gets a copy. The radial blur goes
/// over a picture where it lies: copied down to half size, blurred, blended back.
class GlEffectContext final : public ImageEffectContext {
 public:
  static constexpr unsigned kOnScreen = ~0u;

  GlEffectContext(GlState& s, GLuint finalFbo, int x, int y, int w, int h)
      : m_S(s), m_Fbo(finalFbo), m_X(x), m_Y(y), m_W(w), m_H(h) {}

  void Blit(RenderTexture* source, RenderTexture* destination, Material* material) override {
    if (!source || source->id == 0) return;
    const int blurSamples = BlurSamples(material);
    if (source->id == kOnScreen) {
      if (!destination) {
        // It is already where it goes; the blur, if any, goes over it.
        if (blurSamples > 0) BlurOver(m_Fbo, m_X, m_Y, m_W, m_H, blurSamples, *material);
        m_FinalDrawn = true;
        return;
      }
      // Wanted as a texture (drawn onto itself or into another picture): copied out once.
      if (!TakeCopy(*source)) return;
    }
    GlTarget* src = Target(*source);
    if (!src) return;
    if (destination == source) {
      // Drawing a picture onto itself goes through a scratch picture that then takes its place.
      int scratch = m_S.AcquireTarget(src->width, src->height, false);
      if (scratch < 0) return;
      src = Target(*source);  // the pool may have grown
      GlTarget& into = m_S.targets[static_cast<size_t>(scratch)];
      Copy(src->color, into.fbo, 0, 0, into.width, into.height);
      if (blurSamples > 0) BlurOver(into.fbo, 0, 0, into.width, into.height, blurSamples, *material);
      src = Target(*source);
      std::swap(m_S.targets[static_cast<size_t>(scratch)].fbo, src->fbo);
      std::swap(m_S.targets[static_cast<size_t>(scratch)].color, src->color);
      std::swap(m_S.targets[static_cast<size_t>(scratch)].depth, src->depth);
      return;
    }
    if (!destination) {
      Copy(src->color, m_Fbo, m_X, m_Y, m_W, m_H);
      if (blurSamples > 0) BlurOver(m_Fbo, m_X, m_Y, m_W, m_H, blurSamples, *material);
      m_FinalDrawn = true;
      return;
    }
    GlTarget* dst = Target(*destination);
    if (!dst) return;
    const GLuint color = src->color, fbo = dst->fbo;
    const int w = dst->width, h = dst->height;
    Copy(color, fbo, 0, 0, w, h);
    if (blurSamples > 0) BlurOver(fbo, 0, 0, w, h, blurSamples, *material);
  }

  bool FinalDrawn() const { return m_FinalDrawn; }

 private:
  GlTarget* Target(const RenderTexture& rt) {
    size_t i = rt.id - 1;
    return rt.id > 0 && i < m_S.targets.size() ? &m_S.targets[i] : nullptr;
  }

  /// Taps of the radial blur this material asks for at the current quality level; 0 for any other
  /// material, and where the level shows the picture unblurred.
  static int BlurSamples(const Material* material) {
    const bool radial = material && material->GetShader() && material->GetShader()->Name() == "Hidden/RadialBlur";
    return radial ? std::max(0, RenderQuality::Current().radialBlurSamples) : 0;
  }
  /// Taps of the half-size blur: two thirds of the level's, as smooth as the full count at full size.
  static int HalfSizeSamples(int samples) { return std::max(3, (samples * 2 + 2) / 3); }

  /// Back to drawing into the camera's viewport, clipped to it, as every pass of the camera.
  void RestoreFinal() {
    BindFramebuffer(GL_FRAMEBUFFER, m_Fbo);
    Viewport(m_X, m_Y, m_W, m_H);
    Enable(GL_SCISSOR_TEST);
    Scissor(m_X, m_Y, m_W, m_H);
  }

  /// Copies the camera's viewport into a picture of its own and points `picture` at it.
  bool TakeCopy(RenderTexture& picture) {
    const int t = m_S.AcquireTarget(m_W, m_H, false);
    if (t < 0) return false;
    const GlTarget& copy = m_S.targets[static_cast<size_t>(t)];
    Disable(GL_SCISSOR_TEST);  // a blit is scissored like a draw
    BindFramebuffer(GL_READ_FRAMEBUFFER, m_Fbo);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.fbo);
    BlitFramebuffer(m_X, m_Y, m_X + m_W, m_Y + m_H, 0, 0, copy.width, copy.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    RestoreFinal();
    picture = RenderTexture{m_W, m_H, static_cast<unsigned>(t + 1)};
    return true;
  }

  /// A texture drawn over a viewport of `fbo`, as it is; then back to the camera's viewport.
  void Copy(GLuint texture, GLuint fbo, int x, int y, int w, int h) {
    m_S.DrawTexture(texture, fbo, x, y, w, h);
    RestoreFinal();
  }

  /// The radial blur over a viewport of `fbo`: the viewport copied down into a half-size picture
  /// (each texel the mean of four pixels), blurred into another, and that blended back by the
  /// weight the blur's strength gives each pixel. One pass at the viewport's size, two small pictures.
  void BlurOver(GLuint fbo, int x, int y, int w, int h, int samples, Material& material) {
    const int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    const int down = m_S.AcquireTarget(hw, hh, false);
    const int blurred = down < 0 ? -1 : m_S.AcquireTarget(hw, hh, false);
    if (blurred < 0) return;  // left sharp
    const GLuint downFbo = m_S.targets[static_cast<size_t>(down)].fbo;
    const GLuint downColor = m_S.targets[static_cast<size_t>(down)].color;
    const GLuint blurFbo = m_S.targets[static_cast<size_t>(blurred)].fbo;
    const GLuint blurColor = m_S.targets[static_cast<size_t>(blurred)].color;
    Disable(GL_DEPTH_TEST);
    Disable(GL_CULL_FACE);
    Disable(GL_SCISSOR_TEST);
    BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, downFbo);
    BlitFramebuffer(x, y, x + w, y + h, 0, 0, hw, hh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    BindFramebuffer(GL_FRAMEBUFFER, blurFbo);
    Viewport(0, 0, hw, hh);
    GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
    GlProgram& blur = m_S.radialBlur;
    blur.Use();
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, downColor);
    blur.Set("uMainTex", 0);
    blur.Set("uSamples", HalfSizeSamples(samples));
    GlState::ApplyMaterialValues(blur, material);
    m_S.DrawFullScreen();
    BindFramebuffer(GL_FRAMEBUFFER, fbo);
    Viewport(x, y, w, h);
    Enable(GL_SCISSOR_TEST);
    Scissor(x, y, w, h);
    Enable(GL_BLEND);
    BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    GlProgram& over = m_S.radialBlurOver;
    over.Use();
    BindTexture(GL_TEXTURE_2D, blurColor);
    over.Set("uMainTex", 0);
    GlState::ApplyMaterialValues(over, material);
    m_S.DrawFullScreen();
    GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
    RestoreFinal();
  }

  GlState& m_S;
  GLuint m_Fbo;
  int m_X, m_Y, m_W, m_H;
  bool m_FinalDrawn = false;
};

}  // namespace

// ------------------------------------------------------------------ renderer

GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() {
  if (m_State) Texture::SetUploadQueueEnabled(false);
  m_WarmUp.reset();
  m_Ui.reset();
  if (m_State) {
    for (auto& t : m_State->targets) DestroyTarget(t);
    if (m_State->whiteTexture && gl::Loaded()) DeleteTextures(1, &m_State->whiteTexture);
    if (m_State->nearestSampler[0] && gl::Loaded()) DeleteSamplers(2, m_State->nearestSampler);
  }
  m_State.reset();
}

bool GlRenderer::Init(const std::string& defaultFontPath, std::string* error) {
  m_State = std::make_unique<GlState>();
  GlState& s = *m_State;
  struct P {
    GlProgram* program;
    const char* name;
    const char* vs;
    const char* fs;
  };
  // The programs the loading and the ready screens draw with are built now; the rest (the fogs
  // the shipped looks do not use, the blur's) when first wanted: the warm-up builds the blur's
  // while the game loads when the quality level draws it (gl_warmup.cpp), a draw any other.
  const P programs[] = {
      {&s.billboard, "billboard", shaders::kBillboardVertex, shaders::kBillboardFragment},
      {&s.sky, "sky", shaders::kSkyVertex, shaders::kSkyFragment},
      {&s.blit, "blit", shaders::kScreenVertex, shaders::kBlitFragment},
      {&s.ui, "ui", shaders::kUiVertex, shaders::kUiFragment},
      {&s.flowLight, "flow light", shaders::kUiVertex, shaders::kFlowLightFragment},
      {&s.uiFlat, "ui flat", shaders::kUiVertex, shaders::kUiFlatFragment},
  };
  for (const auto& p : programs)
    if (!p.program->Build(p.name, p.vs, p.fs, error)) return false;
  s.radialBlur.SetSources("radial blur", shaders::kScreenVertex, shaders::kRadialBlurFragment);
  s.radialBlurOver.SetSources("radial blur over", shaders::kScreenVertex, shaders::kRadialBlurOverFragment);
  for (int fog = 0; fog < 4; ++fog)
    for (int textured = 0; textured < 2; ++textured) {
      const std::string defines =
          "#define FOG_MODE " + std::to_string(fog) + "\n#define TEXTURED " + std::to_string(textured) + "\n";
      const std::string name = "mesh (fog " + std::to_string(fog) + (textured ? ", textured)" : ")");
      GlProgram& mesh = s.Mesh(fog, textured != 0);
      if (fog >= GlState::kFogModesBuiltAtStart) {
        mesh.SetSources(name, defines + shaders::kMeshVertex, defines + shaders::kMeshFragment);
        continue;
      }
      if (!mesh.Build(name, (defines + shaders::kMeshVertex).c_str(), (defines + shaders::kMeshFragment).c_str(), error))
        return false;
    }
  s.stream.Init();
  GenTextures(1, &s.whiteTexture);
  BindTexture(GL_TEXTURE_2D, s.whiteTexture);
  const uint8_t white[4] = {255, 255, 255, 255};
  TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GenSamplers(2, s.nearestSampler);
  for (int repeat = 0; repeat < 2; ++repeat) {
    const GLuint id = s.nearestSampler[repeat];
    SamplerParameteri(id, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    SamplerParameteri(id, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    SamplerParameteri(id, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    SamplerParameteri(id, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  }
  m_Ui = std::make_unique<UiPainter>(s);
  if (!m_Ui->Init(defaultFontPath, error)) return false;
  Texture::SetUploadQueueEnabled(true);
  return true;
}

void GlRenderer::DrawFrame(World& world, CullingSystem& culling, int w, int h) {
  GlState& s = *m_State;
  s.frame = ++m_Frame;
  m_Stats = Stats();
  const uint64_t uploadsBefore = s.cache.TextureUploads();
  // From the second frame on (the first picture is up), while the game loads; the clear below
  // wipes the corner it draws in.
  if (m_Frame > 1 && WarmUpWanted() && WarmUpStep(h)) m_WarmedUp = true;
  // Textures of renderers that came on since the last frame, mipmaps and all, before they are seen.
  for (const auto& t : Texture::TakeQueuedUploads()) s.cache.Get(*t, s.frame, true);
  BindFramebuffer(GL_FRAMEBUFFER, 0);
  Disable(GL_SCISSOR_TEST);
  Viewport(0, 0, w, h);
  ClearColor(0, 0, 0, 1);
  ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  Clear(GL_COLOR_BUFFER_BIT);

  // The cameras draw into one picture of the game area at the quality level's render scale, with
  // its own depth; it is stretched over the window once they are done. The window itself has no
  // depth: it only takes that picture and the UI (on software GL a window without depth lets the
  // driver draw plain rectangles through its fast path).
  FramePicture picture;
  for (const auto& view : culling.Views()) {
    if (!view.camera || !view.camera->IsActiveAndEnabled()) continue;
    if (picture.index < 0 && !BeginPicture(picture, h)) break;
    DrawCamera(world, *view.camera, view.visible, picture);
    ++m_Stats.cameras;
  }
  if (picture.index >= 0) StretchPicture(picture);
  s.ReleaseAllTargets();

  BindFramebuffer(GL_FRAMEBUFFER, 0);
  Viewport(0, 0, w, h);
  m_Stats.uiElements = m_Ui->Draw(world, w, h, m_Stats.drawCalls, m_Stats.textDrawCalls);
  m_Stats.textBytes = m_Ui->TextBytes();

  // Full-screen fades lie over the game area, above every canvas.
  if (TweenSystem* tweens = TweenSystem::Of(world)) {
    Rect area = Screen::GameArea();
    for (const FadeOverlay& o : tweens->FadeOverlays()) {
      if (o.DrawColor().a <= 0.0f) continue;
      m_Ui->DrawScreenQuad(area, o.DrawColor(), o.texture, w, h);
      ++m_Stats.drawCalls;
    }
  }
  Disable(GL_SCISSOR_TEST);
  m_Stats.textureUploads = static_cast<int>(s.cache.TextureUploads() - uploadsBefore);
  if (m_Frame % 600 == 0) s.cache.Sweep(m_Frame, 600);
}

bool GlRenderer::BeginPicture(FramePicture& picture, int h) {
  GlState& s = *m_State;
  const Rect area = Screen::GameArea();
  const float scale = std::min(1.0f, RenderQuality::Current().renderScale);
  picture.areaX = static_cast<int>(area.x);
  picture.areaY = static_cast<int>(static_cast<float>(h) - (area.y + area.height));
  picture.areaW = std::max(1, static_cast<int>(area.width));
  picture.areaH = std::max(1, static_cast<int>(area.height));
  const int pw = std::max(1, static_cast<int>(std::lround(picture.areaW * scale)));
  const int ph = std::max(1, static_cast<int>(std::lround(picture.areaH * scale)));
  const int t = s.AcquireTarget(pw, ph, true);
  if (t < 0) {
    if (!m_PictureFailed)
      Log::Error("Can not make the scene's off-screen picture of {0}x{1}; the 3D scene is not drawn.", pw, ph);
    m_PictureFailed = true;
    return false;
  }
  m_PictureFailed = false;
  picture.index = t;
  BindFramebuffer(GL_FRAMEBUFFER, s.targets[static_cast<size_t>(t)].fbo);
  Viewport(0, 0, pw, ph);
  Disable(GL_SCISSOR_TEST);
  DepthMask(GL_TRUE);
  Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);  // black where no camera draws, as the window
  return true;
}

void GlRenderer::StretchPicture(const FramePicture& picture) {
  GlState& s = *m_State;
  s.DrawTexture(s.targets[static_cast<size_t>(picture.index)].color, 0, picture.areaX, picture.areaY,
                picture.areaW, picture.areaH);
  ++m_Stats.drawCalls;
}

void GlRenderer::DrawCamera(World& world, Camera& camera, const std::vector<Renderer*>& visible,
                            const FramePicture& picture) {
  GlState& s = *m_State;
  const GlTarget t = s.targets[static_cast<size_t>(picture.index)];  // a copy: effects may grow the pool
  const Rect r = camera.GetRect();
  // The camera's viewport in the picture, and its shape on the window (kept undistorted).
  const int x = static_cast<int>(std::lround(r.x * t.width));
  const int y = static_cast<int>(std::lround(r.y * t.height));
  const int vw = std::max(1, static_cast<int>(std::lround(r.width * t.width)));
  const int vh = std::max(1, static_cast<int>(std::lround(r.height * t.height)));
  const float aspect = std::max(1.0f, std::round(r.width * static_cast<float>(picture.areaW))) /
                       std::max(1.0f, std::round(r.height * static_cast<float>(picture.areaH)));
  const GLuint fbo = t.fbo;
  BindFramebuffer(GL_FRAMEBUFFER, fbo);
  Viewport(x, y, vw, vh);
  Enable(GL_SCISSOR_TEST);
  Scissor(x, y, vw, vh);
  DrawScene(world, camera, visible, aspect, vh);

  std::vector<ImageEffect*> effects;
  for (ImageEffect* e : camera.GetGameObject()->GetComponents<ImageEffect>())
    if (e->IsActiveAndEnabled()) effects.push_back(e);
  if (effects.empty()) return;
  GlEffectContext context(s, fbo, x, y, vw, vh);
  RenderTexture current{vw, vh, GlEffectContext::kOnScreen};
  for (size_t i = 0; i < effects.size(); ++i) {
    bool last = i + 1 == effects.size();
    RenderTexture next{vw, vh, 0};
    if (!last) {
      int n = s.AcquireTarget(vw, vh, false);
      next.id = n < 0 ? 0 : static_cast<unsigned>(n + 1);
    }
    World::Guard("OnRenderImage", [&] { effects[i]->OnRenderImage(context, &current, last ? nullptr : &next); });
    if (!last && next.id) current = next;
  }
  // An effect that left the camera's picture elsewhere still has it drawn where it goes.
  if (!context.FinalDrawn()) context.Blit(&current, nullptr, nullptr);
  BindFramebuffer(GL_FRAMEBUFFER, fbo);
  m_Stats.drawCalls += static_cast<int>(effects.size());
}

std::vector<uint8_t> GlRenderer::ReadPixels(int w, int h) const {
  std::vector<uint8_t> rows(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  BindFramebuffer(GL_FRAMEBUFFER, 0);
  PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; images want the top first.
  std::vector<uint8_t> out(rows.size());
  size_t stride = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.data() + static_cast<size_t>(h - 1 - y) * stride, stride, out.data() + static_cast<size_t>(y) * stride);
  return out;
}

}  // namespace engine
