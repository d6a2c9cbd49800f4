/*
 * Draws a world's UI by collecting all its quads in one vertex list and cutting that list into
 * runs that share the same draw state. Draw works out the clip transform and scissor of each
 * element, and DrawImage and DrawText append its vertices in canvas units. Begin closes a run when
 * the state changes, and Submit uploads the list once and draws the runs in order, so later
 * elements blend over earlier ones. The vertex list, the runs and the current batch are shared by
 * these methods, and Submit leaves the vertices and runs empty for the next user. Init must
 * succeed before text can be measured or drawn.
 */
#include "engine/render/gl/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/gl/gl_state.h"
#include "engine/render/graphic_material.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_collector.h"

namespace engine {

using namespace gl;

namespace {

// Appends two triangles: p0, (p0.x, p1.y), p1 and p0, p1, (p1.x, p0.y). OneTexelPerPixel reads the
// corners back by their place in these six, so the order must change in both.
void PushQuad(std::vector<GpuVertex>& v, Vector2 p0, Vector2 p1, Vector2 t0, Vector2 t1, const Vector4& c) {
  GpuVertex q[4];
  const Vector2 pos[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
  const Vector2 uv[4] = {{t0.x, t0.y}, {t0.x, t1.y}, {t1.x, t1.y}, {t1.x, t0.y}};
  for (int i = 0; i < 4; ++i) {
    q[i].position = Vector3(pos[i], 0.0f);
    q[i].uv = uv[i];
    q[i].color = c;
  }
  for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(q[i]);
}

// Ray from p (inside or on the unit square) along angle a to the square's border.
Vector2 ToBorder(Vector2 p, float a) {
  Vector2 d(std::cos(a), std::sin(a));
  // Takes the nearest of the sides the ray heads for and skips a direction too small to divide by.
  // From (0.5, 0.5) at 45 degrees both distances are 0.707, which ends at the corner (1, 1).
  float best = 1e9f;
  if (d.x > 1e-6f) best = std::min(best, (1 - p.x) / d.x);
  if (d.x < -1e-6f) best = std::min(best, -p.x / d.x);
  if (d.y > 1e-6f) best = std::min(best, (1 - p.y) / d.y);
  if (d.y < -1e-6f) best = std::min(best, -p.y / d.y);
  if (best > 1e8f) best = 0;
  return p + d * best;
}
}  // namespace

// Recognises a sprite whose colour runs in a straight line along one axis and is even across the
// other, within one level of 255. It tries the vertical axis first, so a sprite of one colour
// counts as vertical with no change. Too few pixels for the given size, or no match, returns the
// default gradient.
SpriteGradient FindSpriteGradient(const std::vector<uint8_t>& rgba, int w, int h) {
  SpriteGradient none;
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return none;
  auto at = [&](int x, int y, int c) { return static_cast<float>(rgba[(static_cast<size_t>(y) * w + x) * 4 + c]); };
  for (int axis : {1, 0}) {
    const int n = axis == 1 ? h : w, across = axis == 1 ? w : h;
    auto texel = [&](int along, int side, int c) { return axis == 1 ? at(side, along, c) : at(along, side, c); };
    bool plain = true;
    for (int i = 0; i < n && plain; ++i)
      for (int j = 1; j < across && plain; ++j)
        for (int c = 0; c < 4 && plain; ++c) plain = std::fabs(texel(i, j, c) - texel(i, 0, c)) <= 1.0f;
    Vector4 first(0.0f), last(0.0f), step(0.0f);
    for (int c = 0; c < 4 && plain; ++c) {
      first[c] = texel(0, 0, c);
      last[c] = texel(n - 1, 0, c);
      step[c] = n > 1 ? (last[c] - first[c]) / static_cast<float>(n - 1) : 0.0f;
      // Allows at most 3 levels of change a texel, so the half step added at each end below moves
      // the colour by no more than 1.5 levels.
      plain = std::fabs(step[c]) * 0.5f <= 1.5f;
      for (int i = 1; i + 1 < n && plain; ++i) plain = std::fabs(texel(i, 0, c) - (first[c] + step[c] * i)) <= 1.0f;
    }
    if (!plain) continue;
    SpriteGradient g;
    g.axis = axis == 1 ? 1 : 0;
    for (int c = 0; c < 4; ++c) {
      // Texel centres lie half a texel inside the sprite, so the edge colours are carried on by
      // half a step. The values 100, 102, 104, 106 give edges of 99 and 107, and at 1/8 of the way
      // that is 100 again, the first texel.
      g.at0[c] = math::Clamp01((first[c] - step[c] * 0.5f) / 255.0f);
      g.at1[c] = math::Clamp01((last[c] + step[c] * 0.5f) / 255.0f);
    }
    return g;
  }
  return none;
}

// Tells whether nearest sampling would show each texel on exactly one pixel. Every quad must start
// on a whole pixel and a whole texel and span as many of one as of the other. An empty list, or
// one that is not a multiple of six vertices, is refused.
bool OneTexelPerPixel(const GpuVertex* v, size_t count, float scale, Vector2 offset, float tw, float th) {
  if (count == 0 || count % 6 != 0) return false;
  constexpr float kEps = 1e-3f;
  auto whole = [](float x) { return std::fabs(x - std::round(x)) <= kEps; };
  auto pixel = [&](const GpuVertex& g) { return offset + Vector2(g.position.x, g.position.y) * scale; };
  auto texel = [&](const GpuVertex& g) { return Vector2(g.uv.x * tw, g.uv.y * th); };
  for (size_t i = 0; i < count; i += 6) {
    // Corners as laid out: 0 (p0, t0), 1 (p0.x, p1.y), 2 (p1, t1); 5 is (p1.x, p0.y).
    const Vector2 pa = pixel(v[i]), ta = texel(v[i]);
    if (!whole(pa.x) || !whole(pa.y) || !whole(ta.x) || !whole(ta.y)) return false;
    for (size_t k : {i + 1, i + 2, i + 5}) {
      const Vector2 dp = pixel(v[k]) - pa, dt = texel(v[k]) - ta;
      if (!whole(dp.x) || !whole(dp.y)) return false;
      // Comparing absolute sizes lets mirrored quads pass. A sprite 32 texels wide passes at 32
      // pixels and fails at 48, and a quarter turn fails because its width and height change
      // places.
      if (std::fabs(std::fabs(dp.x) - std::fabs(dt.x)) > kEps || std::fabs(std::fabs(dp.y) - std::fabs(dt.y)) > kEps)
        return false;
    }
  }
  return true;
}

// Builds the filled part of the unit square as a fan: the pivot first, then points on the border
// in the order of the sweep. Nothing filled gives an empty polygon. DrawImage uses the points both
// as positions within the rectangle and as texture coordinates.
std::vector<Vector2> RadialFillPolygon(int method, int origin, float amount, bool clockwise) {
  amount = math::Clamp01(amount);
  // Keeps the origin within the four entries of the tables below: 5 reads entry 1.
  origin &= 3;
  Vector2 pivot;
  float sweep = 0, cwStart = 0;  // degrees; clockwise runs towards smaller angles
  if (method == static_cast<int>(Image::FillMethod::Radial360)) {
    pivot = {0.5f, 0.5f};
    sweep = 360;
    const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    cwStart = starts[origin];
  } else if (method == static_cast<int>(Image::FillMethod::Radial180)) {
    const Vector2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
    const float starts[4] = {180, 90, 0, 270};
    pivot = pivots[origin];
    sweep = 180;
    cwStart = starts[origin];
  } else {
    const Vector2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom-left, top-left, top-right, bottom-right
    const float starts[4] = {90, 0, 270, 180};
    pivot = pivots[origin];
    sweep = 90;
    cwStart = starts[origin];
  }
  std::vector<Vector2> poly;
  if (amount <= 0) return poly;
  // Counter-clockwise starts at the other end of the same sweep. For the quarter around the bottom
  // left corner, clockwise runs from 90 down to 0 and counter-clockwise from 0 up to 90.
  float from = clockwise ? cwStart : cwStart - sweep;
  float dir = clockwise ? -1.0f : 1.0f;
  float span = sweep * amount;
  // The edge angles: the sweep's ends, plus every square corner the sweep passes.
  std::vector<float> angles = {0.0f, span};
  const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const Vector2& c : corners) {
    Vector2 d = c - pivot;
    // When the pivot is itself a corner, that corner has no direction from it.
    if (math::SqrMagnitude(Vector3(d, 0)) < 1e-8f) continue;
    float a = std::atan2(d.y, d.x) * math::Rad2Deg;
    // Degrees past the start in the sweep's direction. A full circle from the bottom, clockwise
    // and half filled, starts at -90 and spans 180: the left corners come out at 45 and 135 and
    // are kept, the right ones at 225 and 315 are not. The polygon is the left half.
    float rel = math::Repeat360((a - from) * dir);
    if (rel > 0 && rel < span) angles.push_back(rel);
  }
  // Corners were added in table order, but the fan needs them in sweep order.
  std::sort(angles.begin(), angles.end());
  poly.push_back(pivot);
  for (float rel : angles) poly.push_back(ToBorder(pivot, (from + dir * rel) * math::Deg2Rad));
  return poly;
}

// The measure function is shared by all texts and holds a pointer to this painter, so it must not
// outlive it.
UiPainter::~UiPainter() { Text::SetMeasureFunction({}); }

bool UiPainter::Init(const std::string& defaultFont, std::string* error) {
  if (!m_Text.Init(defaultFont, error)) return false;
  // Set only once the text renderer has started. The function captures `this`, so the painter has
  // to stay at the same address.
  Text::SetMeasureFunction([this](const Text& t, float width) { return m_Text.Measure(t, width); });
  return true;
}

// Makes `batch` the state of the vertices from `first` on. Pending vertices before `first` are
// closed into a run only if the state differs, so neighbours with equal state end up in one draw
// call. DrawImage has already added its vertices when it calls this, which is why the boundary is
// passed in.
void UiPainter::Begin(const Batch& batch, size_t first) {
  if (first > m_RunStart && !(batch == m_Batch)) {
    m_Runs.push_back(Run{m_Batch, nullptr, m_RunStart, first - m_RunStart});
    m_RunStart = first;
  }
  m_Batch = batch;
}

void UiPainter::ToCanvas(size_t first, const Matrix4& toCanvas) {
  // Most of the cost is in the loop, so an exact identity leaves the vertices as they are.
  if (toCanvas == Matrix4(1.0f)) return;
  for (size_t i = first; i < m_Verts.size(); ++i) {
    Vector4 p = toCanvas * Vector4(m_Verts[i].position, 1.0f);
    m_Verts[i].position = Vector3(p);
  }
}

void UiPainter::EndRun(Material* material) {
  // With no vertices since the last run there is nothing to close, and no empty draw call is made.
  if (m_Verts.size() == m_RunStart) return;
  m_Runs.push_back(Run{m_Batch, material, m_RunStart, m_Verts.size() - m_RunStart});
  m_RunStart = m_Verts.size();
}

void UiPainter::Submit(int& drawCalls) {
  EndRun();
  // One upload serves all runs, and each run then draws its own range of the list.
  m_S.stream.Upload(m_Verts.data(), m_Verts.size());
  GLuint sampler = 0;
  for (const Run& run : m_Runs) {
    const Batch& b = run.batch;
    if (b.scissor) {
      Enable(GL_SCISSOR_TEST);
      Scissor(b.sx, b.sy, b.sw, b.sh);
    } else {
      Disable(GL_SCISSOR_TEST);
    }
    Material* material = run.material;
    // Flat runs take their colour from the vertices alone, so texture, sampler and material are
    // passed over.
    if (b.flat) {
      m_S.uiFlat.Use();
      m_S.uiFlat.Set("uCanvasToClip", b.toClip);
      m_S.stream.Draw(run.first, run.count);
      ++drawCalls;
      continue;
    }
    bool flow = material && material->GetShader() && material->GetShader()->Name() == "UI/FlowLight";
    GlProgram& p = flow ? m_S.flowLight : m_S.ui;
    // For text this may upload glyphs added during layout and change the binding, so it must come
    // before the BindTexture below. A result of 0 falls back to the white texture.
    GLuint texture = b.textPage >= 0 ? m_Text.PageTexture(b.textPage) : b.texture;
    p.Use();
    p.Set("uCanvasToClip", b.toClip);
    p.Set("uMainTex", 0);
    // Atlas pages hold coverage in a single channel, so the shader has to read them differently
    // from sprites.
    if (!flow) p.Set("uAlphaOnly", b.textPage >= 0 ? 1 : 0);
    if (material) GlState::ApplyMaterialValues(p, *material);
    ActiveTexture(GL_TEXTURE0);
    BindTexture(GL_TEXTURE_2D, texture ? texture : m_S.whiteTexture);
    // Rebinds only on a change. A sampler of 0 gives the texture its own filter settings back.
    if (b.sampler != sampler) BindSampler(0, sampler = b.sampler);
    m_S.stream.Draw(run.first, run.count);
    ++drawCalls;
    // The counter is set only while Draw runs, so quads drawn by other callers are not counted.
    if (b.textPage >= 0 && m_TextDrawCalls) ++*m_TextDrawCalls;
  }
  // A sampler left on the unit would overrule the settings of whatever is bound there next.
  if (sampler) BindSampler(0, 0);
  m_Runs.clear();
  m_Verts.clear();
  m_RunStart = 0;
}

int UiPainter::Draw(World& world, int w, int h, int& drawCalls, int& textDrawCalls) {
  std::vector<UIElement> elements = CollectUI(world);
  Disable(GL_DEPTH_TEST);
  Disable(GL_CULL_FACE);
  DepthMask(GL_FALSE);
  Enable(GL_BLEND);
  // Alpha is added with a factor of one so that an opaque target stays opaque: 0.5 over 1 gives
  // 0.5 + 0.5 = 1, where the colour's factors would give 0.75.
  BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  m_TextDrawCalls = &textDrawCalls;
  m_DrawableHeight = h;
  m_Verts.clear();
  m_Runs.clear();
  m_RunStart = 0;
  int drawn = 0;
  for (const UIElement& e : elements) {
    if (!e.graphic || e.graphic->IsDestroyed()) continue;
    if (e.renderMode == RenderMode::WorldSpace) {
      // The warning appears once for the painter's lifetime, naming the first such element, while
      // all of them are skipped.
      if (!m_WarnedWorldSpace) Log::Warning("World-space canvases are not drawn yet; '{0}' is skipped.", e.object->Name());
      m_WarnedWorldSpace = true;
      continue;
    }
    // Canvas units -> window pixels -> clip space of the whole drawable.
    const CanvasMapping& m = e.mapping;
    float s = m.Scale();
    Batch batch;
    // At scale 1.5 in a window 1920 wide, with the game area starting at 0, canvas x 640 is pixel
    // 960 and lands on clip x 0. The first index is the matrix column, so column 3 holds the
    // offset.
    batch.toClip[0][0] = 2.0f * s / static_cast<float>(w);
    batch.toClip[1][1] = 2.0f * s / static_cast<float>(h);
    batch.toClip[3][0] = 2.0f * m.gameArea.x / static_cast<float>(w) - 1.0f;
    // The game area is measured from the window's top and clip space from the bottom, so the
    // area's lower edge is what canvas y 0 maps to.
    batch.toClip[3][1] = 1.0f - 2.0f * (m.gameArea.y + m.gameArea.height) / static_cast<float>(h);
    if (e.clip) {
      Vector2 a = m.CanvasToScreen(e.clip->Min()), b = m.CanvasToScreen(e.clip->Max());
      // Canvas y runs up and screen y runs down, so the two corners have to be sorted again.
      float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
      batch.scissor = true;
      batch.sx = static_cast<int>(std::floor(x0));
      // GL counts the scissor from the window's bottom: a lower edge at 300 in a window 1080 high
      // becomes 780.
      batch.sy = static_cast<int>(std::floor(static_cast<float>(h) - y1));
      batch.sw = static_cast<int>(std::ceil(x1 - x0));
      batch.sh = static_cast<int>(std::ceil(y1 - y0));
    }
    if (auto* image = dynamic_cast<const Image*>(e.graphic)) {
      DrawImage(e, *image, batch);
      // Counts the images and texts handed over, including those that turn out fully transparent
      // and add no vertices.
      ++drawn;
    } else if (auto* text = dynamic_cast<const Text*>(e.graphic)) {
      DrawText(e, *text, batch);
      ++drawn;
    }
  }
  Submit(drawCalls);
  // The pointer refers to the caller's variable and must not be kept past this call.
  m_TextDrawCalls = nullptr;
  Disable(GL_SCISSOR_TEST);
  // Comes after Submit, because the runs just drawn still named atlas pages by number.
  if (m_S.frame % 120 == 0) m_Text.Sweep(m_S.frame);
  return drawn;
}

void UiPainter::DrawImage(const UIElement& e, const Image& image, Batch batch) {
  Vector4 color = image.DrawColor();
  color.a *= e.groupAlpha;
  if (color.a <= 0.0f) return;
  const Rect& r = e.localRect;
  std::shared_ptr<Texture> tex;
  if (!image.ActiveSprite().empty()) tex = Texture::Get(image.ActiveSprite());
  // Without a sprite the white texture leaves just the widget's colour, and the 1 by 1 size below
  // keeps the divisions valid.
  GLuint id = tex ? m_S.cache.Get(*tex, m_S.frame, false) : m_S.whiteTexture;
  batch.texture = id;
  const size_t first = m_Verts.size();
  float tw = tex ? static_cast<float>(tex->Width()) : 1.0f, th = tex ? static_cast<float>(tex->Height()) : 1.0f;
  Vector2 p0 = r.Min(), p1 = r.Max();

  switch (image.GetType()) {
    case Image::Type::Simple: {
      if (image.PreserveAspect() && tex) {
        float ta = tw / th, ra = r.width / std::max(r.height, 1e-4f);
        Vector2 c = r.Center(), half = r.Size() * 0.5f;
        // A sprite of 200 by 100 in a square of 100 is the wider shape, so the width stays and the
        // height shrinks to 50, centred. Otherwise the height stays and the width shrinks.
        if (ta > ra) half.y = half.x / ta;
        else half.x = half.y * ta;
        p0 = c - half;
        p1 = c + half;
      }
      PushQuad(m_Verts, p0, p1, {0, 0}, {1, 1}, color);
      break;
    }
    case Image::Type::Tiled: {
      float ppu = image.PixelsPerUnit();
      // Coordinates beyond 1 make the repeats: a rectangle 256 wide at one pixel a unit with a 64
      // pixel sprite runs to u = 4.
      PushQuad(m_Verts, p0, p1, {0, 0}, {r.width * ppu / tw, r.height * ppu / th}, color);
      break;
    }
    case Image::Type::Sliced: {
      Vector4 b = image.Border();  // left, bottom, right, top in sprite pixels
      float ppu = image.PixelsPerUnit();
      float bl = b.x / ppu, bb = b.y / ppu, br = b.z / ppu, bt = b.w / ppu;
      // Shrink the borders proportionally when the rectangle is smaller than they are.
      float kx = bl + br > r.width && bl + br > 0 ? r.width / (bl + br) : 1.0f;
      float ky = bb + bt > r.height && bb + bt > 0 ? r.height / (bb + bt) : 1.0f;
      bl *= kx, br *= kx, bb *= ky, bt *= ky;
      const float xs[4] = {p0.x, p0.x + bl, p1.x - br, p1.x};
      const float ys[4] = {p0.y, p0.y + bb, p1.y - bt, p1.y};
      // The texture lines use the full borders even when the drawn ones shrank, so a corner is
      // squeezed and not cut off.
      const float us[4] = {0, b.x / tw, 1 - b.z / tw, 1};
      const float vs[4] = {0, b.y / th, 1 - b.w / th, 1};
      // Cells without width or height are left out: a sprite without borders gives just the middle
      // quad of the nine.
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
            PushQuad(m_Verts, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
      break;
    }
    case Image::Type::Filled: {
      float amount = image.FillAmount();
      auto method = image.GetFillMethod();
      if (amount <= 0) break;
      if (method == Image::FillMethod::Horizontal || method == Image::FillMethod::Vertical) {
        Rect f = image.FilledRect(r);
        // The texture coordinates cover the same share of the sprite as the filled part does of
        // the rectangle, so filling uncovers the picture and does not stretch it.
        Vector2 t0((f.x - r.x) / std::max(r.width, 1e-4f), (f.y - r.y) / std::max(r.height, 1e-4f));
        Vector2 t1((f.xMax() - r.x) / std::max(r.width, 1e-4f), (f.yMax() - r.y) / std::max(r.height, 1e-4f));
        PushQuad(m_Verts, f.Min(), f.Max(), t0, t1, color);
      } else {
        auto poly = RadialFillPolygon(static_cast<int>(method), image.FillOriginValue(), amount, image.FillClockwise());
        // Fans the polygon out from the pivot, so five points give three triangles. An empty
        // polygon adds none.
        for (size_t i = 1; i + 1 < poly.size(); ++i)
          for (const Vector2& u : {poly[0], poly[i], poly[i + 1]}) {
            GpuVertex v;
            v.position = Vector3(p0 + u * r.Size(), 0.0f);
            v.uv = u;
            v.color = color;
            m_Verts.push_back(v);
          }
      }
      break;
    }
  }
  ToCanvas(first, e.toCanvas);
  Material* material = e.object ? GraphicMaterial::Of(*e.object) : nullptr;
  // Plain gradients are drawn from their vertex colours, sprites shown texel for pixel with nearest
  // sampling: the same picture, cheaper on a renderer that shades on the CPU.
  if (tex && !material && image.GetType() != Image::Type::Tiled) {
    KnownGradient& known = m_Gradients[tex->Id()];
    // The pixels are examined again only when the texture's version changes, since the search may
    // read every texel.
    if (known.version != tex->Version() + 1) {
      known.version = tex->Version() + 1;
      known.gradient = FindSpriteGradient(tex->Pixels(), tex->Width(), tex->Height());
    }
    const SpriteGradient& g = known.gradient;
    if (g.axis >= 0) {
      for (size_t i = first; i < m_Verts.size(); ++i) {
        // The sprite's colour is linear in the texture coordinate, so values at the corners are
        // enough and the rasteriser fills in between. The widget's colour still multiplies it.
        const float t = math::Clamp01(g.axis == 0 ? m_Verts[i].uv.x : m_Verts[i].uv.y);
        m_Verts[i].color = color * (g.at0 + (g.at1 - g.at0) * t);
      }
      batch.flat = true;
      // Clearing the texture means that gradients from different sprites no longer differ by it.
      batch.texture = 0;
    }
  }
  if (tex && !material && !batch.flat) {
    const float s = e.mapping.Scale();
    // The game area's lower left corner in pixels counted from the window's bottom: in a window
    // 1080 high, an area from 60 to 1020 gives 60.
    const Vector2 offset(e.mapping.gameArea.x, static_cast<float>(m_DrawableHeight) - e.mapping.gameArea.yMax());
    // A sampler object overrules the texture's wrap mode as well as its filter, so the one chosen
    // must match that mode.
    if (OneTexelPerPixel(m_Verts.data() + first, m_Verts.size() - first, s, offset, tw, th))
      batch.sampler = m_S.nearestSampler[tex->Wrap() == WrapMode::Repeat ? 1 : 0];
  }
  Begin(batch, first);
  // A widget with its own material (values of its own) is drawn alone.
  if (material) EndRun(material);
}

void UiPainter::DrawText(const UIElement& e, const Text& text, Batch batch) {
  Vector4 color = text.DrawColor();
  color.a *= e.groupAlpha;
  if (color.a <= 0.0f || text.GetText().empty()) return;
  // Render glyphs at the pixel size they cover on screen so they stay sharp.
  float ppu = std::max(0.05f, e.mapping.Scale() * std::sqrt(std::fabs(glm::determinant(glm::mat2(e.toCanvas)))));
  m_Pieces.clear();
  m_Text.Layout(text, e.localRect, ppu, color, m_Pieces, m_S.frame);
  for (const TextPiece& p : m_Pieces) {
    // One text can spread over several atlas pages. Pieces in a row on the same page stay in one
    // run.
    batch.textPage = p.page;
    Begin(batch);
    const size_t first = m_Verts.size();
    PushQuad(m_Verts, p.rect.Min(), p.rect.Max(), p.uv0, p.uv1, p.color);
    // Layout works in the text's own space, so each quad is moved to the canvas after it is added.
    ToCanvas(first, e.toCanvas);
  }
}

// Draws one rectangle given in window pixels, with y running down, at once and apart from the UI's
// batches. It discards vertices that were not submitted yet, so it must not be called while Draw
// is collecting.
void UiPainter::DrawScreenQuad(const Rect& r, const Vector4& color, const std::string& texture, int w, int h) {
  Disable(GL_DEPTH_TEST);
  Disable(GL_SCISSOR_TEST);
  Enable(GL_BLEND);
  BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Window pixels straight to clip space.
  Matrix4 toClip(1.0f);
  // In a window 800 wide, x = 400 lands on clip x 0. The negative y scale puts pixel row 0 at clip
  // y 1, the top.
  toClip[0][0] = 2.0f / static_cast<float>(w);
  toClip[1][1] = -2.0f / static_cast<float>(h);
  toClip[3][0] = -1.0f;
  toClip[3][1] = 1.0f;
  GLuint id = m_S.whiteTexture;
  // Drawn at screen size: no mipmaps, so it samples as the UI's sprites do (a mipmapped texture on
  // this program is a draw state of its own, built at the first fade of a run).
  if (!texture.empty()) id = m_S.cache.Get(*Texture::Get(texture), m_S.frame, false);
  m_Verts.clear();
  m_Runs.clear();
  m_RunStart = 0;
  // Sets the batch directly, since no earlier run needs closing. Submit then turns the single quad
  // into the only run.
  m_Batch = Batch();
  m_Batch.toClip = toClip;
  m_Batch.texture = id;
  // The rectangle's minimum is its top edge here, so v is swapped compared with the images above
  // to keep the picture upright.
  PushQuad(m_Verts, r.Min(), r.Max(), {0, 1}, {1, 0}, color);
  int calls = 0;
  Submit(calls);
}

}  // namespace engine
