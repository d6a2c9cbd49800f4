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
  for (auto& c : g.Components())
    if (!c->IsDestroyed())
      if (auto* canvas = CachedCast<Canvas>(c.get())) return canvas;
  return nullptr;
}

UILayout RootLayout(const Canvas& canvas) {
  UILayout l;
  l.inCanvas = true;
  if (canvas.GetRenderMode() == RenderMode::WorldSpace) {
    // A world canvas is sized by its own rectangle, around its pivot.
    auto* rt = canvas.GetGameObject()->GetComponent<RectTransform>();
    Vector2 size = rt ? rt->SizeDelta() : canvas.ReferenceResolution();
    Vector2 pivot = rt ? rt->Pivot() : Vector2(0.5f);
    l.localRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return l;
  }
  Vector2 size = canvas.CanvasSize();
  l.localRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  l.toCanvas = glm::translate(Matrix4(1.0f), Vector3(size.x * 0.5f, size.y * 0.5f, 0.0f));
  return l;
}

UILayout ReferenceLayout() {
  CanvasMapping m = CanvasMapping::Current();
  Vector2 size = m.CanvasSize();
  UILayout l;
  l.localRect = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
  l.toCanvas = glm::translate(Matrix4(1.0f), Vector3(size.x * 0.5f, size.y * 0.5f, 0.0f));
  return l;
}

}  // namespace

void RectTransform::StretchToParent() {
  m_AnchorMin = Vector2(0.0f);
  m_AnchorMax = Vector2(1.0f);
  m_AnchoredPosition = Vector2(0.0f);
  m_SizeDelta = Vector2(0.0f);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  if (axis < 0 || axis > 1) return;
  UILayout parent;
  if (GameObject* p = GetGameObject()->Parent()) parent = ComputeUILayout(*p);
  else parent = ReferenceLayout();
  float parentSize = axis == 0 ? parent.localRect.width : parent.localRect.height;
  m_SizeDelta[axis] = size - parentSize * (m_AnchorMax[axis] - m_AnchorMin[axis]);
}

Rect RectTransform::LocalRect() const { return ComputeUILayout(*GetGameObject()).localRect; }

Matrix4 RectTransform::CanvasMatrix() const { return ComputeUILayout(*GetGameObject()).toCanvas; }

std::array<Vector2, 4> RectTransform::CanvasCorners() const {
  UILayout l = ComputeUILayout(*GetGameObject());
  const Rect& r = l.localRect;
  Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  std::array<Vector2, 4> out;
  for (int i = 0; i < 4; ++i) {
    Vector4 p = l.toCanvas * Vector4(local[i], 0.0f, 1.0f);
    out[static_cast<size_t>(i)] = Vector2(p.x, p.y);
  }
  return out;
}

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
  for (const GameObject* g = GetGameObject(); g; g = g->Parent())
    if (Canvas* c = CanvasOn(*g)) found = c;
  return found;
}

void RectTransform::Deserialize(const nlohmann::json& j) {
  if (json::Bool(j, "stretch", false)) StretchToParent();
  m_AnchorMin = json::Vec2(j, "anchorMin", m_AnchorMin);
  m_AnchorMax = json::Vec2(j, "anchorMax", m_AnchorMax);
  m_Pivot = json::Vec2(j, "pivot", m_Pivot);
  m_AnchoredPosition = json::Vec2(j, "anchoredPosition", m_AnchoredPosition);
  m_SizeDelta = json::Vec2(j, "sizeDelta", m_SizeDelta);
}

Vector2 WidgetScreenCenter(const GameObject& object) {
  UILayout l = ComputeUILayout(object);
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
    Vector2 size = pr.Size() * (aMax - aMin) + rt->SizeDelta();
    Vector2 ref = pr.Min() + pr.Size() * (aMin + (aMax - aMin) * pivot);
    pivotPos = ref + rt->AnchoredPosition();
    l.localRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  } else {
    pivotPos = pr.Center();
    l.localRect = {-pr.width * 0.5f, -pr.height * 0.5f, pr.width, pr.height};
  }
  const Vector3& lp = t.LocalPosition();
  l.toCanvas = math::TRS(parent.toCanvas, Vector3(pivotPos.x + lp.x, pivotPos.y + lp.y, lp.z), t.LocalRotation(),
                         t.LocalScale());
  return l;
}

UILayout ComputeUILayout(const GameObject& object) {
  // The chain up to the top, on the stack for the depths widgets have.
  size_t depth = 0;
  for (const GameObject* g = &object; g; g = g->Parent()) ++depth;
  const GameObject* onStack[32];
  std::vector<const GameObject*> onHeap;
  const GameObject** chain = onStack;
  if (depth > std::size(onStack)) {
    onHeap.resize(depth);
    chain = onHeap.data();
  }
  size_t rootIndex = 0;
  Canvas* rootCanvas = nullptr;
  size_t i = 0;
  for (const GameObject* g = &object; g; g = g->Parent(), ++i) {
    chain[i] = g;
    if (Canvas* c = CanvasOn(*g)) {
      rootIndex = i;
      rootCanvas = c;
    }
  }
  UILayout layout;
  size_t start;
  if (rootCanvas) {
    layout = RootLayout(*rootCanvas);
    start = rootIndex;
  } else {
    // Outside any canvas: laid out against the reference resolution from the top-most ancestor.
    layout = ReferenceLayout();
    start = depth;
  }
  for (size_t k = start; k-- > 0;) layout = ChildUILayout(*chain[k], layout);
  return layout;
}

}  // namespace engine
