#pragma once
// Size of the window's drawable area and the letterboxed 9:16 game area inside it.
// Screen pixels have their origin at the top-left corner, x to the right, y downwards
// (as the window delivers pointer positions). Headless runs set the size themselves.
#include "engine/core/math.h"

namespace engine {

/// An axis-aligned rectangle: x, y of its minimum corner, width and height.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Size() const { return {width, height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Edges included.
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool Overlaps(const Rect& o) const {
    return o.x <= x + width && o.x + o.width >= x && o.y <= y + height && o.y + o.height >= y;
  }
  static Rect MinMax(Vector2 mn, Vector2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  bool operator==(const Rect&) const = default;
};

class Screen {
 public:
  /// Drawable size in pixels (720x1280 until a back-end or a test sets it).
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
  /// Dots per inch of the display (96 when unknown).
  static float Dpi();
  static void SetDpi(float dpi);

  /// Aspect of the game area (width:height, 9:16 by default). Letterboxing can be switched off, then the
  /// game area is the whole screen.
  static void SetGameAspect(float width, float height);
  static float GameAspect();  ///< width / height
  static void SetLetterbox(bool enabled);
  static bool Letterbox();

  /// The largest rectangle of the game's aspect centred in the screen, in screen pixels.
  static Rect GameArea();
  /// The same for any screen size (for tests and back-ends that size a window).
  static Rect GameAreaFor(float screenWidth, float screenHeight);
  /// True when the screen point lies inside the game area (outside it are the bars).
  static bool InGameArea(Vector2 screenPoint);

  /// Back to 720x1280, 96 dpi, 9:16 letterboxed.
  static void Reset();
};

}  // namespace engine
