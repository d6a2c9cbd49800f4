#pragma once
// Draws the widgets of the UI model in the order the collector gives: images (simple, nine-slice,
// tiled, filled with horizontal, vertical and radial fills) and texts, tinted by their colour, state
// and canvas-group alpha, clipped by masks. Neighbouring widgets that share a texture (texts share
// the glyph atlas) and a clip go out in one draw call; their vertices are taken to canvas space here.
// The vertices of the whole UI go to the GPU in one upload, after every widget is laid out.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/screen.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/gl/text_renderer.h"

namespace engine {

class World;
class Image;
class Text;
class Material;
struct GlState;
struct UIElement;

/// A sprite whose colour varies linearly along one side and not at all along the other. `axis` is
/// 0 when it varies along u, 1 along v, -1 when the sprite is not such a gradient; `at0` and `at1`
/// are its colours (0..1) at uv 0 and 1 along that axis.
struct SpriteGradient {
  int axis = -1;
  Vector4 at0{0.0f}, at1{0.0f};
};

class UiPainter {
 public:
  explicit UiPainter(GlState& state) : m_S(state) {}
  ~UiPainter();
  bool Init(const std::string& defaultFont, std::string* error);
  /// Draws every canvas; returns the number of widgets drawn and adds the draw calls (and those of text).
  int Draw(World& world, int drawableWidth, int drawableHeight, int& drawCalls, int& textDrawCalls);
  /// GPU memory held by text pictures.
  size_t TextBytes() const { return m_Text.Bytes(); }
  /// A tinted (optionally textured) rectangle over `screenRect` (window pixels, top-left origin).
  void DrawScreenQuad(const Rect& screenRect, const Vector4& color, const std::string& texture, int w, int h);

 private:
  /// What a run of vertices is drawn with; a widget that needs another state ends the run.
  struct Batch {
    Matrix4 toClip{1.0f};
    GLuint texture = 0;
    int textPage = -1;  ///< an atlas page instead of `texture` (uploaded at the flush, with every new glyph)
    bool flat = false;   ///< coloured by the vertices alone (a plain gradient sprite), no texture
    GLuint sampler = 0;  ///< a nearest-texel sampler for sprites drawn one texel to one pixel, or 0
    bool scissor = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    bool operator==(const Batch& o) const {
      return toClip == o.toClip && texture == o.texture && textPage == o.textPage && flat == o.flat &&
             sampler == o.sampler && scissor == o.scissor &&
             (!scissor || (sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh));
    }
  };
  void DrawImage(const UIElement& e, const Image& image, Batch batch);
  void DrawText(const UIElement& e, const Text& text, Batch batch);
  /// A run of the frame's vertices drawn in one call.
  struct Run {
    Batch batch;
    Material* material = nullptr;  ///< its own program and values (a widget drawn alone), or null
    size_t first = 0, count = 0;
  };
  /// Ends the pending run when `batch` differs from it, then makes it the pending one; `first` is
  /// where the vertices drawn with `batch` begin (the end of the buffer unless already pushed).
  void Begin(const Batch& batch, size_t first);
  void Begin(const Batch& batch) { Begin(batch, m_Verts.size()); }
  /// Ends the pending run (drawn with `material`'s program and values when given).
  void EndRun(Material* material = nullptr);
  /// Uploads the vertices of every run at once and draws the runs in order.
  void Submit(int& drawCalls);
  /// Takes vertices from `first` on from the widget's space to canvas space.
  void ToCanvas(size_t first, const Matrix4& toCanvas);

  GlState& m_S;
  TextRenderer m_Text;
  std::vector<GpuVertex> m_Verts;  ///< the frame's vertices, every run's
  std::vector<Run> m_Runs;
  size_t m_RunStart = 0;  ///< where the pending run's vertices begin
  std::vector<TextPiece> m_Pieces;
  Batch m_Batch;
  int* m_TextDrawCalls = nullptr;
  bool m_WarnedWorldSpace = false;
  int m_DrawableHeight = 0;
  struct KnownGradient {
    uint32_t version = 0;
    SpriteGradient gradient;
  };
  std::unordered_map<uint64_t, KnownGradient> m_Gradients;  ///< by texture id
};

/// Finds whether `rgba` (w x h, 8 bits a channel, row 0 at v = 0) is a plain gradient that vertex
/// colours draw as the filtered texture would: within a level of 255 everywhere, and changing by at
/// most a level and a half over the half texel at each end, so short steep ramps stay textured.
SpriteGradient FindSpriteGradient(const std::vector<uint8_t>& rgba, int w, int h);

/// Whether every quad of `v` (six vertices each, as the painter lays them out) covers whole window
/// pixels with whole texels of a tw x th texture, one texel to one pixel and unrotated (mirrored is
/// fine): then nearest sampling gives the linear filter's picture. Positions go to window pixels
/// as `offset + position * scale`.
bool OneTexelPerPixel(const GpuVertex* v, size_t count, float scale, Vector2 offset, float tw, float th);

/// The polygon (a fan around the first point) of a radial fill in the unit square, for tests too.
std::vector<Vector2> RadialFillPolygon(int method, int origin, float amount, bool clockwise);

}  // namespace engine
