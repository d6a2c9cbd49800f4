/*
 * Scrolls a row of pages by moving their common parent. Layout places the pages side by side once,
 * and from then on only m_Scroll changes, which ApplyScroll turns into the content's position. A
 * drag writes m_Scroll directly and tracks a velocity; its end picks a page and hands over to
 * SetPage, which sets m_Target and lets Update animate towards it. m_Dragging and m_Animating
 * decide who moves the content, and starting either one clears the other.
 */
#include "engine/ui/paged_view.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// Critically damped spring towards `target` (reaches it in about `smoothTime`).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The lower bound keeps the division below finite when the snap time is set to 0.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never overshoot.
  if ((target - current > 0.0f) == (out > target)) {
    // Stopping dead on the target also clears the velocity, so the next step cannot carry the
    // value past it.
    out = target;
    velocity = 0.0f;
  }
  return out;
}
}  // namespace

GameObject* PagedView::Content() const {
  if (!GetGameObject()) return nullptr;
  // A content object set by hand counts only while it is alive and inside the view; otherwise the
  // path is looked up again on each call.
  if (m_Content && IsInSubtree(GetGameObject(), m_Content) && !m_Content->IsDestroyed()) return m_Content;
  return GetGameObject()->FindChild(m_ContentPath);
}

int PagedView::PageCount() const {
  GameObject* c = Content();
  return c ? c->ChildCount() : 0;
}

GameObject* PagedView::GetPage(int page) const {
  GameObject* c = Content();
  return c ? c->GetChild(page - 1) : nullptr;
}

std::vector<GameObject*> PagedView::Pages() const {
  GameObject* c = Content();
  return c ? c->Children() : std::vector<GameObject*>{};
}

float PagedView::PageWidth() const { return ComputeUILayout(*GetGameObject()).localRect.width; }

void PagedView::Layout() {
  GameObject* content = Content();
  if (!content) return;
  if (auto* rt = content->GetComponent<RectTransform>()) {
    rt->SetAnchorMin(Vector2(0.0f));
    rt->SetAnchorMax(Vector2(1.0f));
    rt->SetPivot(Vector2(0.5f));
    rt->SetSizeDelta(Vector2(0.0f));
  }
  const float w = PageWidth();
  int i = 0;
  for (GameObject* page : content->Children()) {
    if (auto* rt = page->GetComponent<RectTransform>()) {
      rt->StretchToParent();
      // With a width of 720 the pages sit at 0, 720 and 1440.
      rt->SetAnchoredPosition(Vector2(w * static_cast<float>(i), 0.0f));
      Vector3 p = page->GetTransform().LocalPosition();
      // The local position is added to the anchored position in ChildUILayout, so a leftover x or
      // y would shift the page; z does not affect the row and is kept.
      page->GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, p.z));
    } else {
      Vector3 p = page->GetTransform().LocalPosition();
      page->GetTransform().SetLocalPosition(Vector3(w * static_cast<float>(i), p.y, p.z));
    }
    ++i;
  }
}

void PagedView::ApplyScroll() {
  GameObject* content = Content();
  if (!content) return;
  if (auto* rt = content->GetComponent<RectTransform>()) {
    // The content moves against the scroll: at m_Scroll 720 it sits at -720, which brings the page
    // placed at 720 into view.
    rt->SetAnchoredPosition(Vector2(-m_Scroll, 0.0f));
  } else {
    Vector3 p = content->GetTransform().LocalPosition();
    content->GetTransform().SetLocalPosition(Vector3(-m_Scroll, p.y, p.z));
  }
}

void PagedView::ChangeCurrent(int page) {
  if (page == m_CurrentPage) return;
  int old = m_CurrentPage;
  // Stored before the callbacks run, so a listener that asks for CurrentPage() gets the new page.
  m_CurrentPage = page;
  onPageChanged.Invoke(GetGameObject(), std::to_string(page) + "," + std::to_string(old), page, old);
}

void PagedView::SetPage(int page, bool animate) {
  int n = PageCount();
  if (n == 0) {
    Log::Warning("Paged view '{0}' has no pages.", GetGameObject() ? Name() : std::string("?"));
    return;
  }
  page = std::clamp(page, 1, n);
  Layout();
  m_Target = PageWidth() * static_cast<float>(page - 1);
  // Ends a drag in progress: OnDrag and OnEndDrag do nothing until the next OnBeginDrag.
  m_Dragging = false;
  if (animate) {
    m_Animating = true;
  } else {
    m_Animating = false;
    m_Scroll = m_Target;
    m_SnapVelocity = 0.0f;
    ApplyScroll();
  }
  // Comes last so that listeners find the scroll state already set; with animation they are told
  // when the scroll begins, not when it arrives.
  ChangeCurrent(page);
}

void PagedView::OnBeginDrag(PointerEventData&) {
  if (PageCount() == 0) return;
  m_Dragging = true;
  // A new touch catches a running snap where it is, and the content follows the finger from there.
  m_Animating = false;
  m_Velocity = 0.0f;
  m_SnapVelocity = 0.0f;
  World* w = GetWorld();
  m_LastDragTime = w ? w->GetTime().realtimeSinceStartup : 0.0;
}

void PagedView::OnDrag(PointerEventData& e) {
  if (!m_Dragging) return;
  const float w = PageWidth();
  const float maxScroll = w * static_cast<float>(std::max(0, PageCount() - 1));
  // A finger moving left has a negative x delta and must raise m_Scroll, towards later pages.
  float delta = -e.canvasDelta.x;
  // Past either end the content follows the finger at half speed.
  if ((m_Scroll < 0.0f && delta < 0.0f) || (m_Scroll > maxScroll && delta > 0.0f)) delta *= 0.5f;
  m_Scroll += delta;
  World* world = GetWorld();
  double now = world ? world->GetTime().realtimeSinceStartup : m_LastDragTime;
  double dt = now - m_LastDragTime;
  if (dt > 1e-4) {
    float inst = delta / static_cast<float>(dt);
    // Averaging with the previous value smooths uneven input: 12 units in 0.02 s is 600 units/s,
    // and after an earlier 400 the result is 500.
    m_Velocity = m_Velocity == 0.0f ? inst : 0.5f * (m_Velocity + inst);
    m_LastDragTime = now;
  } else {
    // With almost no time elapsed a division would blow up, so the move is counted as one 1/60 s
    // frame at half weight.
    m_Velocity += delta * 60.0f * 0.5f;  // several moves in one frame
  }
  ApplyScroll();
}

void PagedView::OnEndDrag(PointerEventData&) {
  if (!m_Dragging) return;
  m_Dragging = false;
  const float w = PageWidth();
  const int n = PageCount();
  // Without pages there is nothing to snap to, and a zero width would be divided by below.
  if (n == 0 || w <= 0.0f) return;
  // A finger that stopped before lifting does not flick.
  World* world = GetWorld();
  double now = world ? world->GetTime().realtimeSinceStartup : m_LastDragTime;
  if (now - m_LastDragTime > 0.1) m_Velocity = 0.0f;
  // With 720 wide pages a scroll of 800 rounds to 1, which is page 2.
  int nearest = static_cast<int>(std::lround(m_Scroll / w)) + 1;
  int target = nearest;
  if (std::fabs(m_Velocity) >= m_FlickVelocity) {
    int from = m_CurrentPage > 0 ? m_CurrentPage : nearest;
    // A flick turns at least one page from the current one, but a long drag may go further: from
    // page 1 at scroll 1500 the nearest page is 3, and max(3, 2) keeps it.
    if (m_Velocity > 0) target = std::max(nearest, from + 1);
    else target = std::min(nearest, from - 1);
  }
  SetPage(std::clamp(target, 1, n), true);
}

void PagedView::Start() {
  m_Started = true;
  // Page 0 means that none was chosen yet; a page set before the start is kept.
  if (m_CurrentPage == 0 && PageCount() > 0) {
    int page = std::clamp(m_DefaultPage, 1, PageCount());
    Layout();
    m_CurrentPage = page;  // the first page shown is no change to report
    m_Scroll = m_Target = PageWidth() * static_cast<float>(page - 1);
    ApplyScroll();
  } else {
    Layout();
    ApplyScroll();
  }
}

void PagedView::Update() {
  World* world = GetWorld();
  // Unscaled time keeps the snap running while game time is slowed or paused.
  float dt = world ? world->GetTime().unscaledDeltaTime : 0.0f;
  if (m_Dragging) {
    // Velocity fades while the finger rests.
    if (world && world->GetTime().realtimeSinceStartup - m_LastDragTime > 0.05) m_Velocity *= 0.5f;
    return;
  }
  if (m_CurrentPage > 0) m_Target = PageWidth() * static_cast<float>(m_CurrentPage - 1);
  if (m_Animating) {
    m_Scroll = SmoothDamp(m_Scroll, m_Target, m_SnapVelocity, m_SnapTime * 0.5f, dt);
    // The spring only creeps up on its target, so the last half unit is jumped to end the
    // animation.
    if (std::fabs(m_Scroll - m_Target) < 0.5f) {
      m_Scroll = m_Target;
      m_Animating = false;
      m_SnapVelocity = 0.0f;
    }
    ApplyScroll();
  } else if (m_Scroll != m_Target) {
    m_Scroll = m_Target;  // the view was resized
    ApplyScroll();
  }
}

void PagedView::Deserialize(const nlohmann::json& j) {
  // The path is used by Content() when no content object has been set.
  m_ContentPath = json::String(j, "content", m_ContentPath);
  m_DefaultPage = json::Int(j, "defaultPage", m_DefaultPage);
  m_FlickVelocity = json::Float(j, "flickVelocity", m_FlickVelocity);
  m_SnapTime = json::Float(j, "snapTime", m_SnapTime);
  if (j.contains("onPageChanged")) onPageChanged.persistentCalls.Deserialize(j["onPageChanged"]);
}

}  // namespace engine
