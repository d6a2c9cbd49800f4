#pragma once
// Draws the widgets of the UI model in the order the collector gives: images (simple, nine-slice,
// tiled, filled with horizontal, vertical and radial fills) and texts, tinted by their colour, state
// and canvas-group alpha, clipped by masks. Neighbouring widgets that share a texture (texts share
// the glyph atlas) and a clip go out in one draw call; their vertices are taken to canvas space here.
// The vertices of the whole UI go to the GPU in one upload, after every widget is laid out.
#include <string>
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
    bool scissor = false;
    int sx = 0, sy = 0, sw = 0, sh = 0;
    bool operator==(const Batch& o) const {
      return toClip == o.toClip && texture == o.texture && textPage == o.textPage && scissor == o.scissor &&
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
  /// Ends the pending run when `batch` differs from it, then makes it the pending one.
  void Begin(const Batch& batch);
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
};

/// The polygon (a fan around the first point) of a radial fill in the unit square, for tests too.
std::vector<Vector2> RadialFillPolygon(int method, int origin, float amount, bool clockwise);

}  // namespace engine
