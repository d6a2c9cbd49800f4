#pragma once
// A horizontal paged scroll view. Its pages are the children of its content object (the child "Content"
// unless set), numbered 1..PageCount() in child order, each one view wide and laid side by side. A drag
// moves the content with the finger; on release it snaps to the nearest page, or to the next page in the
// direction of a quick flick. Page changes (a snap that lands elsewhere, SetPage) notify onPageChanged with
// (new page, old page); layouts' persistent calls get "new,old" as their argument.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/pointer_event.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;

class PagedView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  UIEvent<int, int> onPageChanged;

  int PageCount() const;
  /// 1-based; 0 when there are no pages.
  int CurrentPage() const { return m_CurrentPage; }
  /// Goes to `page` (clamped to 1..PageCount()): scrolling there when `animate`, else at once.
  void SetPage(int page, bool animate = true);
  void NextPage(bool animate = true) { SetPage(m_CurrentPage + 1, animate); }
  void PreviousPage(bool animate = true) { SetPage(m_CurrentPage - 1, animate); }
  /// Page shown first when the view starts.
  int DefaultPage() const { return m_DefaultPage; }
  void SetDefaultPage(int page) { m_DefaultPage = page; }
  /// The page object (1-based), or nullptr.
  GameObject* GetPage(int page) const;
  std::vector<GameObject*> Pages() const;
  GameObject* Content() const;
  /// Must be a descendant of the view.
  void SetContent(GameObject* content) { m_Content = content; }

  /// Width of one page (the view's width) in canvas units.
  float PageWidth() const;
  /// Content offset: 0 shows page 1, PageWidth() page 2, ...
  float ScrollPosition() const { return m_Scroll; }
  bool IsScrolling() const { return m_Animating || m_Dragging; }
  /// Flick speed (canvas units per second) above which a release turns the page in the flick's direction.
  float FlickVelocity() const { return m_FlickVelocity; }
  void SetFlickVelocity(float v) { m_FlickVelocity = v; }
  /// Seconds the snap animation takes (about).
  float SnapTime() const { return m_SnapTime; }
  void SetSnapTime(float t) { m_SnapTime = t; }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

  void Start() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  void Layout();
  void ApplyScroll();
  void ChangeCurrent(int page);

  GameObject* m_Content = nullptr;
  std::string m_ContentPath = "Content";
  int m_CurrentPage = 0;
  int m_DefaultPage = 1;
  float m_Scroll = 0.0f;
  float m_Target = 0.0f;
  float m_Velocity = 0.0f;       // drag velocity, canvas units / s (content movement)
  float m_SnapVelocity = 0.0f;   // smoothing state
  bool m_Dragging = false;
  bool m_Animating = false;
  bool m_Started = false;
  double m_LastDragTime = 0.0;
  float m_FlickVelocity = 600.0f;
  float m_SnapTime = 0.25f;
};

}  // namespace engine
