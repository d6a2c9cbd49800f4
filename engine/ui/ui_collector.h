#pragma once
// The UI of a world as one list in drawing order (back to front), with everything the renderer and the
// pointer routing need per graphic. Canvases draw camera-space ones first, then overlays, each group by
// sort order (ties: scene order); within a canvas in depth-first order of the object tree.
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"

namespace engine {

class World;
class Graphic;
class GameObject;

struct UIElement {
  Graphic* graphic = nullptr;
  GameObject* object = nullptr;
  Canvas* rootCanvas = nullptr;
  const Canvas* sortingCanvas = nullptr;  ///< the canvas whose order it draws at
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  Rect localRect;           ///< own space, relative to the pivot
  Matrix4 toCanvas{1.0f};   ///< own space -> canvas space of the root canvas
  float groupAlpha = 1.0f;  ///< product of the canvas groups above
  bool interactable = true; ///< canvas groups above allow interaction
  bool raycastable = false; ///< raycast target, groups block raycasts, a raycaster is on a canvas above
  std::optional<Rect> clip; ///< canvas-space clip rectangle of the RectMasks above
  CanvasMapping mapping;    ///< root canvas <-> screen
};

/// Every enabled graphic under an active canvas, in drawing order.
std::vector<UIElement> CollectUI(const World& world);

/// Point (canvas space of the element's root canvas) -> the element's own space; nullopt when the element
/// is seen edge on.
std::optional<Vector2> CanvasToLocal(const UIElement& element, Vector2 canvasPoint);

/// The top-most element whose graphic takes a pointer at this screen point, or nullptr.
/// `elements` in drawing order, as CollectUI returns them.
const UIElement* RaycastUI(const std::vector<UIElement>& elements, Vector2 screenPoint);

/// Clips the graphics below to its rectangle (drawing and input).
class RectMask : public Component {};

}  // namespace engine
