/*
 * Holds the drawable size, dpi and game aspect in one static state and computes the letterboxed
 * game area from it on each call, so a resize takes effect at once.
 */
#include "engine/input/screen.h"

#include <algorithm>

namespace engine {

namespace {
struct ScreenState {
  int width = 720;
  int height = 1280;
  float dpi = 96.0f;
  float aspectW = 9.0f;
  float aspectH = 16.0f;
  bool letterbox = true;
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
void Screen::SetSize(int width, int height) {
  // At least one pixel, so a zero size from the window cannot reach the aspect division.
  S().width = std::max(1, width);
  S().height = std::max(1, height);
}
float Screen::Dpi() { return S().dpi; }
void Screen::SetDpi(float dpi) { S().dpi = dpi > 0 ? dpi : 96.0f; }
void Screen::SetGameAspect(float width, float height) {
  // Ignoring other values keeps GameAspect from dividing by zero.
  if (width > 0 && height > 0) {
    S().aspectW = width;
    S().aspectH = height;
  }
}
float Screen::GameAspect() { return S().aspectW / S().aspectH; }
void Screen::SetLetterbox(bool enabled) { S().letterbox = enabled; }
bool Screen::Letterbox() { return S().letterbox; }

Rect Screen::GameAreaFor(float w, float h) {
  if (!S().letterbox || w <= 0 || h <= 0) return {0, 0, std::max(w, 0.0f), std::max(h, 0.0f)};
  const float aspect = GameAspect();
  if (w / h > aspect) {  // wider than the game: bars left and right
    // At 9:16, a 1280x720 screen gives a width of 405 starting at x 437.5.
    float gw = h * aspect;
    return {(w - gw) * 0.5f, 0.0f, gw, h};
  }
  // At 9:16, a 720x1600 screen gives a height of 1280 starting at y 160.
  float gh = w / aspect;  // taller: bars above and below
  return {0.0f, (h - gh) * 0.5f, w, gh};
}

Rect Screen::GameArea() { return GameAreaFor(static_cast<float>(S().width), static_cast<float>(S().height)); }

bool Screen::InGameArea(Vector2 p) { return GameArea().Contains(p); }

void Screen::Reset() { S() = ScreenState{}; }

}  // namespace engine
