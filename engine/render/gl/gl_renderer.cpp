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
  GpuVertex v[3];
  v[0].position = {-1, -1, 0};
  v[0].uv = {0, 0};
  v[1].position = {3, -1, 0};
  v[1].uv = {2, 0};
  v[2].position = {-1, 3, 0};
  v[2].uv = {0, 2};
  stream.DrawTriangles(v, 3);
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

class GlEffectContext final : public ImageEffectContext {
 public:
  /// The picture of a camera drawn straight into the window, in the final viewport: effects that
  /// only draw it onward through the blur (the usual case) never need it in a picture of its own.
  static constexpr unsigned kOnScreen = ~0u;

  GlEffectContext(GlState& s, int finalX, int finalY, int finalW, int finalH)
      : m_S(s), m_X(finalX), m_Y(finalY), m_W(finalW), m_H(finalH) {}

  void Blit(RenderTexture* source, RenderTexture* destination, Material* material) override {
    if (!source || source->id == 0) return;
    if (source->id == kOnScreen) {
      if (!destination) {
        // It is already where it goes; the blur, if any, goes over it.
        if (BlurSamples(material) > 0) BlurOnScreen(*material);
        m_FinalDrawn = true;
        return;
      }
      // Wanted as a texture (drawn onto itself or into another picture): copied off the window once.
      if (!TakeOffScreen(*source)) return;
    }
    GlTarget* src = Target(*source);
    if (!src) return;
    if (destination == source) {
      // Drawing a picture onto itself goes through a scratch picture that then takes its place.
      int scratch = m_S.AcquireTarget(src->width, src->height, false);
      if (scratch < 0) return;
      src = Target(*source);  // the pool may have grown
      Draw(*src, m_S.targets[static_cast<size_t>(scratch)].fbo, 0, 0, src->width, src->height, material);
      src = Target(*source);
      std::swap(m_S.targets[static_cast<size_t>(scratch)].fbo, src->fbo);
      std::swap(m_S.targets[static_cast<size_t>(scratch)].color, src->color);
      std::swap(m_S.targets[static_cast<size_t>(scratch)].depth, src->depth);
      return;
    }
    if (!destination) {
      Draw(*src, 0, m_X, m_Y, m_W, m_H, material);
      m_FinalDrawn = true;
      return;
    }
    GlTarget* dst = Target(*destination);
    if (dst) Draw(*src, dst->fbo, 0, 0, dst->width, dst->height, material);
  }

  bool FinalDrawn() const { return m_FinalDrawn; }
  /// The scissor box the passes run under (the game area).
  void SetArea(int x, int y, int w, int h) { m_Area[0] = x, m_Area[1] = y, m_Area[2] = w, m_Area[3] = h; }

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

  void RestoreArea() {
    Enable(GL_SCISSOR_TEST);
    Scissor(m_Area[0], m_Area[1], m_Area[2], m_Area[3]);
  }

  /// Copies the window's viewport into a picture of its own and points `picture` at it.
  bool TakeOffScreen(RenderTexture& picture) {
    const int t = m_S.AcquireTarget(m_W, m_H, false);
    if (t < 0) return false;
    const GlTarget& copy = m_S.targets[static_cast<size_t>(t)];
    Disable(GL_SCISSOR_TEST);  // a blit is scissored like a draw
    BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, copy.fbo);
    BlitFramebuffer(m_X, m_Y, m_X + m_W, m_Y + m_H, 0, 0, copy.width, copy.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    RestoreArea();
    picture = RenderTexture{m_W, m_H, static_cast<unsigned>(t + 1)};
    return true;
  }

  /// The radial blur over the picture in the window: the viewport is copied down into a half-size
  /// picture (each texel the mean of four pixels), blurred into another, and that is blended over
  /// the window by the weight the composite mixes with. One full-size pass, two small pictures.
  void BlurOnScreen(Material& material) {
    const int hw = std::max(1, m_W / 2), hh = std::max(1, m_H / 2);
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
    BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, downFbo);
    BlitFramebuffer(m_X, m_Y, m_X + m_W, m_Y + m_H, 0, 0, hw, hh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    BindFramebuffer(GL_FRAMEBUFFER, blurFbo);
    Viewport(0, 0, hw, hh);
    GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
    GlProgram& blur = m_S.radialBlur;
    blur.Use();
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, downColor);
    blur.Set("uMainTex", 0);
    blur.Set("uSamples", HalfSizeSamples(BlurSamples(&material)));
    blur.Set("uBlurOnly", 1);
    GlState::ApplyMaterialValues(blur, material);
    m_S.DrawFullScreen();
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    Viewport(m_X, m_Y, m_W, m_H);
    RestoreArea();
    Enable(GL_BLEND);
    BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    GlProgram& over = m_S.radialBlurOver;
    over.Use();
    BindTexture(GL_TEXTURE_2D, blurColor);
    over.Set("uMainTex", 0);
    GlState::ApplyMaterialValues(over, material);
    m_S.DrawFullScreen();
    GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
  }

  void Draw(const GlTarget& source, GLuint fbo, int x, int y, int w, int h, Material* material) {
    const GLuint texture = source.color;
    const int sourceW = source.width, sourceH = source.height;  // `source` may move when the pool grows
    Disable(GL_DEPTH_TEST);
    Disable(GL_CULL_FACE);
    GlState::SetBlend(static_cast<int>(BlendMode::Opaque));
    const int blurSamples = BlurSamples(material);
    const bool radial = blurSamples > 0;
    if (!radial) material = nullptr;  // any other material, or a level without the blur: a plain copy
    if (radial) {
      // The blur is smooth: it is drawn at half size with two thirds of the taps, then mixed
      // into the sharp picture at full size (the centre stays sharp, as before).
      int small = m_S.AcquireTarget(std::max(1, sourceW / 2), std::max(1, sourceH / 2), false);
      if (small >= 0) {
        const GlTarget& blur = m_S.targets[static_cast<size_t>(small)];
        BindFramebuffer(GL_FRAMEBUFFER, blur.fbo);
        Viewport(0, 0, blur.width, blur.height);
        Disable(GL_SCISSOR_TEST);
        m_S.radialBlur.Use();
        ActiveTexture(GL_TEXTURE0);
        BindTexture(GL_TEXTURE_2D, texture);
        m_S.radialBlur.Set("uMainTex", 0);
        m_S.radialBlur.Set("uSamples", HalfSizeSamples(blurSamples));
        m_S.radialBlur.Set("uBlurOnly", 1);
        GlState::ApplyMaterialValues(m_S.radialBlur, *material);
        m_S.DrawFullScreen();
        BindFramebuffer(GL_FRAMEBUFFER, fbo);
        Viewport(x, y, w, h);
        RestoreArea();  // back to the game area, as every other pass
        GlProgram& c = m_S.radialBlurComposite;
        c.Use();
        ActiveTexture(GL_TEXTURE1);
        BindTexture(GL_TEXTURE_2D, blur.color);
        ActiveTexture(GL_TEXTURE0);
        BindTexture(GL_TEXTURE_2D, texture);
        c.Set("uMainTex", 0);
        c.Set("uBlurTex", 1);
        GlState::ApplyMaterialValues(c, *material);
        m_S.DrawFullScreen();
        ActiveTexture(GL_TEXTURE1);
        BindTexture(GL_TEXTURE_2D, 0);
        ActiveTexture(GL_TEXTURE0);
        return;
      }
    }
    BindFramebuffer(GL_FRAMEBUFFER, fbo);
    Viewport(x, y, w, h);
    GlProgram& p = radial ? m_S.radialBlur : m_S.blit;
    p.Use();
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, texture);
    p.Set("uMainTex", 0);
    if (radial) {
      p.Set("uSamples", blurSamples);
      p.Set("uBlurOnly", 0);
    }
    if (material) GlState::ApplyMaterialValues(p, *material);
    m_S.DrawFullScreen();
  }

  GlState& m_S;
  int m_X, m_Y, m_W, m_H;
  int m_Area[4] = {0, 0, 0, 0};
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
  s.radialBlurComposite.SetSources("radial blur composite", shaders::kScreenVertex,
                                   shaders::kRadialBlurCompositeFragment);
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
  DepthMask(GL_TRUE);
  ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  for (const auto& view : culling.Views()) {
    if (!view.camera || !view.camera->IsActiveAndEnabled()) continue;
    DrawCamera(world, *view.camera, view.visible, h);
    ++m_Stats.cameras;
  }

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

void GlRenderer::DrawCamera(World& world, Camera& camera, const std::vector<Renderer*>& visible, int h) {
  GlState& s = *m_State;
  Rect area = Screen::GameArea();
  Rect r = camera.GetRect();
  float areaBottom = static_cast<float>(h) - (area.y + area.height);
  int vx = static_cast<int>(std::lround(area.x + r.x * area.width));
  int vy = static_cast<int>(std::lround(areaBottom + r.y * area.height));
  int vw = std::max(1, static_cast<int>(std::lround(r.width * area.width)));
  int vh = std::max(1, static_cast<int>(std::lround(r.height * area.height)));
  auto scissorToArea = [&] {
    Enable(GL_SCISSOR_TEST);
    Scissor(static_cast<GLint>(area.x), static_cast<GLint>(areaBottom), static_cast<GLsizei>(area.width),
            static_cast<GLsizei>(area.height));
  };

  std::vector<ImageEffect*> effects;
  for (ImageEffect* e : camera.GetGameObject()->GetComponents<ImageEffect>())
    if (e->IsActiveAndEnabled()) effects.push_back(e);

  float aspect = static_cast<float>(vw) / static_cast<float>(vh);
  // Below full scale the scene is drawn into a smaller picture that the last blit stretches over the viewport.
  const float scale = RenderQuality::Current().renderScale;
  const int sw = scale < 1.0f ? std::max(1, static_cast<int>(std::lround(vw * scale))) : vw;
  const int sh = scale < 1.0f ? std::max(1, static_cast<int>(std::lround(vh * scale))) : vh;
  if (effects.empty() && sw == vw && sh == vh) {
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    Viewport(vx, vy, vw, vh);
    scissorToArea();
    DrawScene(world, camera, visible, aspect, vh);
    return;
  }

  // At full scale the scene goes straight into the window and the effects work from there (the
  // blur needs no full-size picture of it); below it, into the smaller picture they start from.
  const bool scaled = sw != vw || sh != vh;
  int target = -1;
  if (scaled) {
    target = s.AcquireTarget(sw, sh, true);
    if (target < 0) {
      Log::Error("Can not make an off-screen picture of {0}x{1}; drawing without image effects.", sw, sh);
      BindFramebuffer(GL_FRAMEBUFFER, 0);
      Viewport(vx, vy, vw, vh);
      scissorToArea();
      DrawScene(world, camera, visible, aspect, vh);
      return;
    }
    BindFramebuffer(GL_FRAMEBUFFER, s.targets[static_cast<size_t>(target)].fbo);
    Viewport(0, 0, sw, sh);
    Disable(GL_SCISSOR_TEST);
    DrawScene(world, camera, visible, aspect, sh);
  } else {
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    Viewport(vx, vy, vw, vh);
    scissorToArea();
    DrawScene(world, camera, visible, aspect, vh);
  }

  scissorToArea();
  GlEffectContext context(s, vx, vy, vw, vh);
  context.SetArea(static_cast<int>(area.x), static_cast<int>(areaBottom), static_cast<int>(area.width),
                  static_cast<int>(area.height));
  RenderTexture current{sw, sh, scaled ? static_cast<unsigned>(target + 1) : GlEffectContext::kOnScreen};
  for (size_t i = 0; i < effects.size(); ++i) {
    bool last = i + 1 == effects.size();
    RenderTexture next{sw, sh, 0};
    if (!last) {
      int t = s.AcquireTarget(sw, sh, false);
      next.id = t < 0 ? 0 : static_cast<unsigned>(t + 1);
    }
    World::Guard("OnRenderImage", [&] { effects[i]->OnRenderImage(context, &current, last ? nullptr : &next); });
    if (!last && next.id) current = next;
  }
  // An effect that drew nothing to the screen still leaves the picture there.
  if (!context.FinalDrawn()) context.Blit(&current, nullptr, nullptr);
  s.ReleaseAllTargets();
  BindFramebuffer(GL_FRAMEBUFFER, 0);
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
