/*
 * Flattens the canvas trees of a world into a sorted list and finds the element under a pointer in
 * it. CollectUI first marks the objects that lead to a canvas, then Collector::Visit walks down
 * from the roots, passing inherited state along in a Context and emitting an Entry per enabled
 * graphic. The entries are sorted by their keys and stripped to plain elements. RaycastUI reads
 * that list backwards and relies on its order, using CanvasToLocal to bring the pointer into each
 * element's own space.
 */
#include "engine/ui/ui_collector.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// State inherited down the tree. Each object works on its own copy, so a change reaches its
// descendants but not its siblings.
struct Context {
  Canvas* root = nullptr;
  const Canvas* sorting = nullptr;
  int sortingIndex = 0;
  UILayout layout;
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks = true;
  bool raycaster = false;
  std::optional<Rect> clip;
  CanvasMapping mapping;
};

struct Entry {
  UIElement element;
  int modeRank = 0;
  int sortingIndex = 0;
  size_t order = 0;
};

// Axis-aligned box, in canvas space, around the four transformed corners. For a rotated rectangle
// it is larger than the shape itself: a 100 by 100 square turned by 45 degrees gives a box about
// 141 wide.
Rect Bounds(const UILayout& l) {
  const Rect& r = l.localRect;
  Vector2 pts[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  Vector2 mn(1e30f), mx(-1e30f);
  for (auto& p : pts) {
    Vector4 c = l.toCanvas * Vector4(p, 0.0f, 1.0f);
    mn = glm::min(mn, Vector2(c.x, c.y));
    mx = glm::max(mx, Vector2(c.x, c.y));
  }
  return Rect::MinMax(mn, mx);
}

Rect Intersect(const Rect& a, const Rect& b) {
  Vector2 mn = glm::max(a.Min(), b.Min());
  // The maximum is held at or above the minimum, so disjoint rectangles give an empty one instead
  // of a negative size: 0..10 and 20..30 become 20..20.
  Vector2 mx = glm::max(mn, glm::min(a.Max(), b.Max()));
  return Rect::MinMax(mn, mx);
}

template <typename T>
T* Enabled(const GameObject& g) {
  for (auto* c : g.GetComponents<T>())
    if (c->Enabled()) return c;
  return nullptr;
}

class Collector {
 public:
  std::vector<Entry> entries;
  int canvasCounter = 0;
  // Objects with a canvas on them or below them: outside a canvas tree the walk enters no other.
  std::unordered_set<const GameObject*> holders;

  void Visit(const GameObject& g, const Context* parent) {
    // An inactive object ends the walk here, which drops its whole subtree.
    if (!g.ActiveSelf() || g.IsDestroyed()) return;
    Canvas* canvas = Enabled<Canvas>(g);
    Context ctx;
    if (!parent) {
      if (!canvas) {
        for (auto* c : g.Children())
          if (holders.count(c)) Visit(*c, nullptr);
        return;
      }
      // A root canvas starts a tree.
      ctx.root = canvas;
      ctx.sorting = canvas;
      ctx.sortingIndex = canvasCounter++;
      ctx.mapping = CanvasMapping::Current(canvas->ReferenceResolution());
      ctx.layout = ComputeUILayout(g);
    } else {
      ctx = *parent;
      ctx.layout = ChildUILayout(g, parent->layout);
      if (canvas && canvas->OverrideSorting()) {
        ctx.sorting = canvas;
        // Numbers are handed out in walk order. A nested canvas that does not override sorting
        // keeps its parent's number, and its graphics stay interleaved with the parent's.
        ctx.sortingIndex = canvasCounter++;
      }
    }
    if (canvas && Enabled<GraphicRaycaster>(g)) ctx.raycaster = true;
    // Groups and masks are applied before the graphics are emitted, so they also affect graphics
    // on the same object. Nested alphas multiply, 0.5 under 0.5 giving 0.25, while a group that
    // ignores its parents starts afresh from its own values.
    for (auto* group : g.GetComponents<CanvasGroup>()) {
      if (!group->Enabled()) continue;
      if (group->IgnoreParentGroups()) {
        ctx.alpha = group->Alpha();
        ctx.interactable = group->Interactable();
        ctx.blocks = group->BlocksRaycasts();
      } else {
        ctx.alpha *= group->Alpha();
        ctx.interactable = ctx.interactable && group->Interactable();
        ctx.blocks = ctx.blocks && group->BlocksRaycasts();
      }
    }
    if (Enabled<RectMask>(g)) {
      Rect r = Bounds(ctx.layout);
      ctx.clip = ctx.clip ? Intersect(*ctx.clip, r) : r;
    }
    for (auto* graphic : g.GetComponents<Graphic>()) {
      if (!graphic->Enabled()) continue;
      Entry e;
      UIElement& el = e.element;
      el.graphic = graphic;
      el.object = const_cast<GameObject*>(&g);
      el.rootCanvas = ctx.root;
      el.sortingCanvas = ctx.sorting;
      el.renderMode = ctx.root->GetRenderMode();
      el.sortingOrder = ctx.sorting->SortingOrder();
      el.localRect = ctx.layout.localRect;
      el.toCanvas = ctx.layout.toCanvas;
      el.groupAlpha = ctx.alpha;
      el.interactable = ctx.interactable;
      el.raycastable = graphic->RaycastTarget() && ctx.blocks && ctx.raycaster &&
                       el.renderMode != RenderMode::WorldSpace;
      el.clip = ctx.clip;
      el.mapping = ctx.mapping;
      e.modeRank = el.renderMode == RenderMode::WorldSpace ? 0 : el.renderMode == RenderMode::ScreenSpaceCamera ? 1 : 2;
      e.sortingIndex = ctx.sortingIndex;
      // Position in the depth-first walk, the last sorting key: parents come before their children
      // and so draw beneath them.
      e.order = entries.size();
      entries.push_back(std::move(e));
    }
    for (auto* c : g.Children()) Visit(*c, &ctx);
  }
};

}  // namespace

std::vector<UIElement> CollectUI(const World& world) {
  Collector c;
  for (const Canvas* canvas : Canvas::Alive()) {
    const GameObject* g = canvas->GetGameObject();
    if (!g || g->GetWorld() != &world) continue;
    // Stops at the first object already marked, because its ancestors were marked along with it.
    for (; g && c.holders.insert(g).second; g = g->Parent()) {
    }
  }
  for (auto* root : world.RootObjects())
    if (c.holders.count(root)) c.Visit(*root, nullptr);
  // Render mode outweighs sorting order, so a world-space canvas at order 10 still draws before an
  // overlay at order 0.
  std::stable_sort(c.entries.begin(), c.entries.end(), [](const Entry& a, const Entry& b) {
    if (a.modeRank != b.modeRank) return a.modeRank < b.modeRank;
    if (a.element.sortingOrder != b.element.sortingOrder) return a.element.sortingOrder < b.element.sortingOrder;
    if (a.sortingIndex != b.sortingIndex) return a.sortingIndex < b.sortingIndex;
    return a.order < b.order;
  });
  std::vector<UIElement> out;
  out.reserve(c.entries.size());
  for (auto& e : c.entries) out.push_back(std::move(e.element));
  return out;
}

std::optional<Vector2> CanvasToLocal(const UIElement& element, Vector2 p) {
  // Solve origin + u*X + v*Y = (p.x, p.y, z) for u, v and a free z: a ray straight into the screen.
  const Matrix4& m = element.toCanvas;
  Vector3 X(m[0]), Y(m[1]), O(m[3]);
  glm::mat3 a(X, Y, Vector3(0.0f, 0.0f, -1.0f));
  // The determinant shrinks to zero when the element's plane is seen edge on or its scale
  // collapses; there is no unique solution then.
  float det = glm::determinant(a);
  if (std::fabs(det) < 1e-9f) return std::nullopt;
  Vector3 s = glm::inverse(a) * (Vector3(p.x, p.y, 0.0f) - O);
  // The third component is the free depth and is dropped. With a scale of 2 and the origin at
  // (100, 50), the point (110, 60) gives (5, 5).
  return Vector2(s.x, s.y);
}

const UIElement* RaycastUI(const std::vector<UIElement>& elements, Vector2 screen) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const UIElement& e = *it;
    if (!e.raycastable) continue;
    Vector2 cp = e.mapping.ScreenToCanvas(screen);
    // The clip rectangle is in canvas space, so it is tested before the point is converted to
    // local space.
    if (e.clip && !e.clip->Contains(cp)) continue;
    auto local = CanvasToLocal(e, cp);
    if (!local) continue;
    // The result points into the caller's vector and is valid only as long as that vector is left
    // unchanged.
    if (e.graphic->HitTest(*local, e.localRect)) return &e;
  }
  return nullptr;
}

}  // namespace engine
