#pragma once
// A canvas: the root of a tree of widgets, or a nested one that draws with its own sort order.
// The outermost canvas of a tree maps its reference resolution (720x1280 by default) onto the screen's
// letterboxed game area (Screen::GameArea), scaled to match the width. Nested canvases only matter for
// sorting: with override sorting they draw (and take input) at their own sort order, else at their parent's.
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/screen.h"

namespace engine {

enum class RenderMode {
  ScreenSpaceOverlay,  ///< drawn over everything, after the 3D scene
  ScreenSpaceCamera,   ///< drawn as part of the camera's image (before every overlay canvas)
  WorldSpace           ///< a flat object in the 3D scene, placed by its Transform (1 canvas unit = worldScale)
};

class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;
  /// Every canvas alive, in any world: the UI walk starts from them instead of from every object.
  static const std::vector<Canvas*>& Alive();

  RenderMode GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(RenderMode m) { m_RenderMode = m; }
  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  bool OverrideSorting() const { return m_OverrideSorting; }
  void SetOverrideSorting(bool v) { m_OverrideSorting = v; }
  /// Canvas units of a root canvas' width and height before scaling (720x1280).
  Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
  void SetReferenceResolution(Vector2 r) { m_ReferenceResolution = r; }
  /// World units per canvas unit of a world-space canvas.
  float WorldScale() const { return m_WorldScale; }
  void SetWorldScale(float s) { m_WorldScale = s; }
  /// Distance from the camera of a camera-space canvas (for the renderer).
  float PlaneDistance() const { return m_PlaneDistance; }
  void SetPlaneDistance(float d) { m_PlaneDistance = d; }

  /// No canvas above this one.
  bool IsRootCanvas() const;
  /// The outermost canvas above (or this one).
  Canvas* RootCanvas() const;
  /// The canvas whose sort order this one draws at: itself when root or overriding, else its parent's.
  const Canvas* SortingCanvas() const;
  /// Sort order this canvas draws at (the sorting canvas' order).
  int EffectiveSortingOrder() const;

  // Root-canvas mapping (for a nested canvas these use its root canvas).
  /// Screen pixels per canvas unit.
  float ScaleFactor() const;
  /// Canvas size in canvas units (the reference width; the height follows the game area's aspect).
  Vector2 CanvasSize() const;
  /// Screen pixels (origin top-left, y down) -> canvas units (origin bottom-left, y up).
  Vector2 ScreenToCanvas(Vector2 screen) const;
  Vector2 CanvasToScreen(Vector2 canvas) const;

  void Deserialize(const nlohmann::json& data) override;

 private:
  RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
  int m_SortingOrder = 0;
  bool m_OverrideSorting = false;
  Vector2 m_ReferenceResolution{720.0f, 1280.0f};
  float m_WorldScale = 0.01f;
  float m_PlaneDistance = 100.0f;
};

/// Mapping between screen pixels and the canvas space of a reference resolution, letterboxed.
struct CanvasMapping {
  Rect gameArea;                       ///< screen pixels
  Vector2 referenceResolution{720.0f, 1280.0f};

  float Scale() const { return referenceResolution.x > 0 ? gameArea.width / referenceResolution.x : 1.0f; }
  Vector2 CanvasSize() const {
    float s = Scale();
    return {referenceResolution.x, s > 0 ? gameArea.height / s : referenceResolution.y};
  }
  Vector2 ScreenToCanvas(Vector2 p) const {
    float s = Scale();
    if (s <= 0) return p;
    return {(p.x - gameArea.x) / s, (gameArea.y + gameArea.height - p.y) / s};
  }
  Vector2 CanvasToScreen(Vector2 c) const {
    float s = Scale();
    return {gameArea.x + c.x * s, gameArea.y + gameArea.height - c.y * s};
  }
  /// The current screen's game area with this reference resolution.
  static CanvasMapping Current(Vector2 referenceResolution = Vector2(720.0f, 1280.0f));
};

/// Allows pointer input to reach the graphics of the canvas it sits on (and the canvases inside it).
class GraphicRaycaster : public Component {};

}  // namespace engine
