/*
 * Computes where widgets lie, from their anchors, pivots and sizes. A layout pairs a rectangle
 * around the widget's pivot with a matrix into canvas space. ComputeUILayout collects the
 * ancestors up to the outermost canvas, takes that canvas's layout and applies ChildUILayout once
 * per level down to the object; the corner, bounds and screen queries build on its result. No
 * layout is stored here, so each query walks the parents again and sees their current values.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

Canvas* CanvasOn(const GameObject& g) {
  // Destroyed components can still be in the list and are passed over.
  for (auto& c : g.Components())
    if (!c->IsDestroyed())
      if (auto* canvas = CachedCast<Canvas>(c.get())) return canvas;
  return nullptr;
}

// `canvas` is the outermost canvas of a chain: none is above it.
UILayout RootLayout(const Canvas& canvas) {
  UILayout l;
  l.inCanvas = true;
  if (canvas.GetRenderMode() == RenderMode::WorldSpace) {
    // A world canvas is sized by its own rectangle, around its pivot.
    auto* rt = canvas.GetGameObject()->GetComponent<RectTransform>();
    // Only the size delta and pivot count here; anchors would need a parent rectangle, and a root
    // canvas has none.
    Vector2 size = rt ? rt->SizeDelta() : canvas.ReferenceResolution();
    Vector2 pivot = rt ? rt->Pivot() : Vector2(0.5f);
    // The origin is the pivot: a 200 x 100 canvas with pivot (0.5, 0) spans x -100..100 and y
    // 0..100.
    l.localRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return l;
  }
  // Canvas::CanvasSize without looking for its root again.
  Vector2 size = CanvasMapping::Current(canvas.ReferenceResolution()).CanvasSize();
  l.localRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  // The rectangle is centred on its origin while canvas space starts at the bottom-left corner, so
  // a 720 x 1280 canvas has its centre moved to (360, 640).
  l.toCanvas = glm::translate(Matrix4(1.0f), Vector3(size.x * 0.5f, size.y * 0.5f, 0.0f));
  return l;
}

// Stands in for a canvas layout when no canvas is above the object; unlike RootLayout it does not
// set inCanvas.
UILayout ReferenceLayout() {
  CanvasMapping m = CanvasMapping::Current();
  Vector2 size = m.CanvasSize();
  UILayout l;
  l.localRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  l.toCanvas = glm::translate(Matrix4(1.0f), Vector3(size.x * 0.5f, size.y * 0.5f, 0.0f));
  return l;
}

}  // namespace

// The pivot is left as it is, since it does not change the area covered.
void RectTransform::StretchToParent() {
  m_AnchorMin = Vector2(0.0f);
  m_AnchorMax = Vector2(1.0f);
  m_AnchoredPosition = Vector2(0.0f);
  m_SizeDelta = Vector2(0.0f);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis < 0 || axis > 1) return;
  SetSizeWithCurrentAnchors(axis, size, ParentSize());
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size, Vector2 parentSize) {
  if (axis < 0 || axis > 1) return;
  // The span between the anchors already supplies part of the size, and the delta makes up the
  // rest: in a 720 wide parent with anchors 0 and 1, a width of 600 needs -120. With equal anchors
  // the delta is the size itself.
  m_SizeDelta[axis] = size - parentSize[axis] * (m_AnchorMax[axis] - m_AnchorMin[axis]);
}

Vector2 RectTransform::ParentSize() const {
  GameObject* p = GetGameObject()->Parent();
  return p ? ComputeUISize(*p) : ReferenceLayout().localRect.Size();
}

Rect RectTransform::LocalRect() const { return ComputeUILayout(*GetGameObject()).localRect; }

Matrix4 RectTransform::CanvasMatrix() const { return ComputeUILayout(*GetGameObject()).toCanvas; }

std::array<Vector2, 4> RectTransform::CanvasCorners() const {
  UILayout l = ComputeUILayout(*GetGameObject());
  const Rect& r = l.localRect;
  // In order: bottom-left, top-left, top-right, bottom-right, in the widget's own space with y up.
  Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  std::array<Vector2, 4> out;
  for (int i = 0; i < 4; ++i) {
    Vector4 p = l.toCanvas * Vector4(local[i], 0.0f, 1.0f);
    out[static_cast<size_t>(i)] = Vector2(p.x, p.y);
  }
  return out;
}

// An upright box around the four corners, so it is larger than a rotated widget: a 100 x 100
// square turned by 45 degrees gives about 141 x 141.
Rect RectTransform::CanvasRect() const {
  auto c = CanvasCorners();
  Vector2 mn = c[0], mx = c[0];
  for (auto& p : c) {
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  return Rect::MinMax(mn, mx);
}

Rect RectTransform::ScreenRect() const {
  Canvas* root = RootCanvas();
  CanvasMapping m = root ? CanvasMapping::Current(root->ReferenceResolution()) : CanvasMapping::Current();
  auto c = CanvasCorners();
  // Bounds are taken after the mapping because screen y runs downwards, which turns the lowest
  // canvas corner into the largest screen y. The first corner replaces both start values.
  Vector2 mn(1e30f), mx(-1e30f);
  for (auto& p : c) {
    Vector2 s = m.CanvasToScreen(p);
    mn = glm::min(mn, s);
    mx = glm::max(mx, s);
  }
  return Rect::MinMax(mn, mx);
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* found = nullptr;
  // The walk goes on to the top instead of stopping at the first hit, so the outermost canvas wins
  // over nested ones.
  for (const GameObject* g = GetGameObject(); g; g = g->Parent())
    if (Canvas* c = CanvasOn(*g)) found = c;
  return found;
}

void RectTransform::Deserialize(const nlohmann::json& j) {
  // Applied first so that explicit keys can refine it: "stretch" with a "sizeDelta" keeps the full
  // anchors but changes the size.
  if (json::Bool(j, "stretch", false)) StretchToParent();
  m_AnchorMin = json::Vec2(j, "anchorMin", m_AnchorMin);
  m_AnchorMax = json::Vec2(j, "anchorMax", m_AnchorMax);
  m_Pivot = json::Vec2(j, "pivot", m_Pivot);
  m_AnchoredPosition = json::Vec2(j, "anchoredPosition", m_AnchoredPosition);
  m_SizeDelta = json::Vec2(j, "sizeDelta", m_SizeDelta);
}

Vector2 WidgetScreenCenter(const GameObject& object) {
  UILayout l = ComputeUILayout(object);
  // Maps the middle of the rectangle, which differs from the pivot's position unless the pivot is
  // (0.5, 0.5).
  Vector4 c = l.toCanvas * Vector4(l.localRect.Center(), 0.0f, 1.0f);
  Canvas* root = nullptr;
  for (const GameObject* g = &object; g; g = g->Parent())
    if (Canvas* cv = CanvasOn(*g)) root = cv;
  CanvasMapping m = CanvasMapping::Current(root ? root->ReferenceResolution() : Vector2(720.0f, 1280.0f));
  return m.CanvasToScreen({c.x, c.y});
}

UILayout ChildUILayout(const GameObject& child, const UILayout& parent) {
  const Transform& t = child.GetTransform();
  const Rect& pr = parent.localRect;
  Vector2 pivotPos;
  UILayout l;
  l.inCanvas = parent.inCanvas;
  if (auto* rt = child.GetComponent<RectTransform>()) {
    Vector2 aMin = rt->AnchorMin(), aMax = rt->AnchorMax(), pivot = rt->Pivot();
    Vector2 size = rt->SizeIn(pr.Size());
    // The pivot picks a point between the anchors: in a parent spanning -360..360 with anchors 0
    // and 1 and pivot 0.5 it is -360 + 720 * 0.5 = 0, to which the anchored position is added.
    Vector2 ref = pr.Min() + pr.Size() * (aMin + (aMax - aMin) * pivot);
    pivotPos = ref + rt->AnchoredPosition();
    l.localRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  } else {
    // An object without a RectTransform takes over its parent's area, so widgets below a plain
    // grouping object are still laid out against that area.
    pivotPos = pr.Center();
    l.localRect = {-pr.width * 0.5f, -pr.height * 0.5f, pr.width, pr.height};
  }
  const Vector3& lp = t.LocalPosition();
  // The local position comes on top of the anchored one; rotation and scale turn and size the
  // widget about its pivot, which is its origin.
  l.toCanvas = math::TRS(parent.toCanvas, Vector3(pivotPos.x + lp.x, pivotPos.y + lp.y, lp.z), t.LocalRotation(),
                         t.LocalScale());
  return l;
}

namespace {

// The chain from `object` up to the top, object first, and where the root canvas is in it.
class LayoutChain {
 public:
  explicit LayoutChain(const GameObject& object) {
    // On the stack for the depths widgets have.
    for (const GameObject* g = &object; g; g = g->Parent()) ++m_Depth;
    m_Chain = m_OnStack;
    // The depth is counted beforehand so that the storage is chosen once; chains of up to 32
    // objects need no allocation.
    if (m_Depth > std::size(m_OnStack)) {
      m_OnHeap.resize(m_Depth);
      m_Chain = m_OnHeap.data();
    }
    size_t i = 0;
    for (const GameObject* g = &object; g; g = g->Parent(), ++i) {
      m_Chain[i] = g;
      if (Canvas* c = CanvasOn(*g)) {
        // Overwritten by each canvas further up, so the outermost one remains.
        m_RootIndex = i;
        m_RootCanvas = c;
      }
    }
  }
  Canvas* RootCanvas() const { return m_RootCanvas; }
  /// Index of the first object below the top of the layout: under the root canvas, or the top-most ancestor
  /// when no canvas is above.
  size_t Start() const { return m_RootCanvas ? m_RootIndex : m_Depth; }
  const GameObject& operator[](size_t i) const { return *m_Chain[i]; }

 private:
  const GameObject* m_OnStack[32];
  std::vector<const GameObject*> m_OnHeap;
  // Points into m_OnStack of this same object or into m_OnHeap, so a chain is used in place and
  // not copied.
  const GameObject** m_Chain = nullptr;
  size_t m_Depth = 0;
  size_t m_RootIndex = 0;
  Canvas* m_RootCanvas = nullptr;
};

}  // namespace

UILayout ComputeUILayout(const GameObject& object) {
  LayoutChain chain(object);
  // Outside any canvas: laid out against the reference resolution from the top-most ancestor.
  UILayout layout = chain.RootCanvas() ? RootLayout(*chain.RootCanvas()) : ReferenceLayout();
  // The object is at index 0, so counting down goes from parent to child: with the root canvas at
  // index 3, levels 2, 1 and 0 are applied. If the object is the root canvas itself, the loop does
  // not run.
  for (size_t k = chain.Start(); k-- > 0;) layout = ChildUILayout(chain[k], layout);
  return layout;
}

Vector2 ComputeUISize(const GameObject& object) {
  // The same sums as ComputeUILayout (SizeIn), so the sizes agree to the bit.
  LayoutChain chain(object);
  Vector2 size = chain.RootCanvas() ? RootLayout(*chain.RootCanvas()).localRect.Size()
                                    : ReferenceLayout().localRect.Size();
  // Follows the same path without building matrices; levels without a RectTransform pass their
  // parent's size on, as in ChildUILayout. Scale does not enter the result.
  for (size_t k = chain.Start(); k-- > 0;)
    if (auto* rt = chain[k].GetComponent<RectTransform>()) size = rt->SizeIn(size);
  return size;
}

}  // namespace engine
