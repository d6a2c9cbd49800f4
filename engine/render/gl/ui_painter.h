#pragma once
// Draws the widgets of the UI model in the order the collector gives: images (simple, nine-slice,
// tiled, filled with horizontal, vertical and radial fills) and texts, tinted by their colour, state
// and canvas-group alpha, clipped by masks.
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
  /// Draws every canvas; returns the number of widgets drawn and adds the draw calls.
  int Draw(World& world, int drawableWidth, int drawableHeight, int& drawCalls);
  /// A tinted (optionally textured) rectangle over `screenRect` (window pixels, top-left origin).
  void DrawScreenQuad(const Rect& screenRect, const Vector4& color, const std::string& texture, int w, int h);

 private:
  void DrawImage(const UIElement& e, const Image& image, const Matrix4& toClip, int& drawCalls);
  void DrawText(const UIElement& e, const Text& text, const Matrix4& toClip, int& drawCalls);
  void Flush(const Matrix4& toClip, GLuint texture, Material* material, int& drawCalls);

  GlState& m_S;
  TextRenderer m_Text;
  std::vector<GpuVertex> m_Verts;
  std::vector<TextPiece> m_Pieces;
  bool m_WarnedWorldSpace = false;
};

/// The polygon (a fan around the first point) of a radial fill in the unit square, for tests too.
std::vector<Vector2> RadialFillPolygon(int method, int origin, float amount, bool clockwise);

}  // namespace engine
