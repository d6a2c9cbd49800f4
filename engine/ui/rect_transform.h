#pragma once
// The rectangle of a widget, laid out inside its parent's rectangle by anchors.
//
// Canvas space: reference units (720x1280 for the game's canvases), origin at the bottom-left corner of the
// root canvas, y upwards. Each widget has a local rectangle around its pivot; its placement in the parent:
//   anchor reference = parent rect min + parent size * lerp(anchorMin, anchorMax, pivot)
//   pivot position   = anchor reference + anchoredPosition + Transform local position (x, y)
//   size             = parent size * (anchorMax - anchorMin) + sizeDelta
// and the Transform's local rotation and scale turn and scale it about its pivot. (The Transform's local
// position adds to the anchored one so that clips and tweens can move widgets through the Transform.)
// An object without a RectTransform inside a canvas tree is laid out as if stretched over its parent.
#include <array>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/screen.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 AnchorMin() const { return m_AnchorMin; }
  void SetAnchorMin(Vector2 v) { m_AnchorMin = v; }
  Vector2 AnchorMax() const { return m_AnchorMax; }
  void SetAnchorMax(Vector2 v) { m_AnchorMax = v; }
  Vector2 Pivot() const { return m_Pivot; }
  void SetPivot(Vector2 v) { m_Pivot = v; }
  Vector2 AnchoredPosition() const { return m_AnchoredPosition; }
  void SetAnchoredPosition(Vector2 v) { m_AnchoredPosition = v; }
  Vector2 SizeDelta() const { return m_SizeDelta; }
  void SetSizeDelta(Vector2 v) { m_SizeDelta = v; }

  /// Anchors (0,0)-(1,1), anchored position and size delta zero: fills the parent.
  void StretchToParent();
  /// Sets the size along one axis (0 = x, 1 = y) keeping the anchors, like a layout would.
  void SetSizeWithCurrentAnchors(int axis, float size);
  /// The same for a caller that has the parent's size (ParentSize) already.
  void SetSizeWithCurrentAnchors(int axis, float size, Vector2 parentSize);
  /// Size of the parent's rectangle; the reference resolution's for an object at the top.
  Vector2 ParentSize() const;
  /// Own size inside a parent of this size, as the layout works it out.
  Vector2 SizeIn(Vector2 parentSize) const { return parentSize * (m_AnchorMax - m_AnchorMin) + m_SizeDelta; }

  /// Rectangle in its own space (relative to the pivot), in canvas units.
  Rect LocalRect() const;
  /// Width and height in canvas units.
  Vector2 Size() const { return LocalRect().Size(); }
  /// Own space -> canvas space.
  Matrix4 CanvasMatrix() const;
  /// Corners in canvas space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector2, 4> CanvasCorners() const;
  /// Axis-aligned bounds of the corners in canvas space.
  Rect CanvasRect() const;
  /// Axis-aligned bounds in screen pixels (through the root canvas' mapping).
  Rect ScreenRect() const;
  /// The outermost canvas above (or on) this object; nullptr outside any canvas.
  Canvas* RootCanvas() const;

  void Deserialize(const nlohmann::json& data) override;

 private:
  Vector2 m_AnchorMin{0.5f};
  Vector2 m_AnchorMax{0.5f};
  Vector2 m_Pivot{0.5f};
  Vector2 m_AnchoredPosition{0.0f};
  Vector2 m_SizeDelta{100.0f};
};

/// Layout of any object of a canvas tree: its own-space rectangle and its matrix to canvas space.
struct UILayout {
  Rect localRect;
  Matrix4 toCanvas{1.0f};
  bool inCanvas = false;  ///< false when no canvas is above: laid out against the reference resolution
};
/// Centre of a widget in screen pixels (where a test or the autoplay bot taps it).
Vector2 WidgetScreenCenter(const GameObject& object);

/// Computes the layout of `object` by walking up to its root canvas.
UILayout ComputeUILayout(const GameObject& object);
/// The size of ComputeUILayout's rectangle, without working out where it is (no matrices).
Vector2 ComputeUISize(const GameObject& object);
/// The layout of `child` given its parent's layout (used when walking down a tree).
UILayout ChildUILayout(const GameObject& child, const UILayout& parent);

}  // namespace engine
