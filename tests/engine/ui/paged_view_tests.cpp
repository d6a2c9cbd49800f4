/*
 * Runs a paged view through real pointer input and checks the current page, the content's position
 * and the notifications sent. The fixture builds five pages under one content object and records
 * each page change; tests then set pages directly or inject drags and let enough frames pass for
 * the content to settle. Pages count from 1 and are 720 units wide, so page n is at rest when the
 * content's x is -(n - 1) * 720.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/paged_view.h"
#include "ui_test_helpers.h"

using namespace engine;
using uitest::UIFixture;

namespace {
struct PagedFixture : UIFixture {
  PagedView* view = nullptr;
  GameObject* content = nullptr;
  std::vector<std::pair<int, int>> changes;

  PagedFixture() {
    GameObject* canvas = MakeCanvas("Canvas");
    // Full canvas width and 600 high around the middle, so the pointer positions at height 640
    // used below land on it.
    GameObject* v = MakeWidget(canvas, "PagePreviews", {0, 0}, {0, 600}, true, {0, 0.5f}, {1, 0.5f});
    content = MakeWidget(v, "Content", {0, 0}, {0, 0}, false, {0, 0}, {1, 1});
    for (int i = 1; i <= 5; ++i) MakeWidget(content, "Page" + std::to_string(i), {0, 0}, {0, 0}, true, {0, 0}, {1, 1});
    view = v->AddComponent<PagedView>();
    // Added before the first frame, so a notification for the initial page would be recorded too.
    // The pair holds the new page, then the old one.
    view->onPageChanged.AddListener([this](int n, int o) { changes.emplace_back(n, o); });
    Frames(1);  // Start: page 1
  }
  float ContentX() const { return content->GetComponent<RectTransform>()->AnchoredPosition().x; }
  /// A slow drag: `frames` steps, then the finger rests before lifting.
  void SlowDrag(float dx, int frames) {
    Input::InjectPress(At(360, 640));
    for (int i = 1; i <= frames; ++i) {
      // A frame runs before each move, so the press is handled first and the drag arrives in
      // separate steps.
      Frames(1);
      Input::PointerMove(0, 360 + dx * static_cast<float>(i) / static_cast<float>(frames), 640);
    }
    // Resting lets the drag speed die away, so the release is judged by distance and not as a
    // flick.
    Frames(12);  // the finger rests
    Input::InjectRelease(At(360 + dx, 640));
    Frames(90);
  }
};
}  // namespace

TEST_F(PagedFixture, PagesComeFromContentChildren) {
  EXPECT_EQ(view->PageCount(), 5);
  EXPECT_EQ(view->CurrentPage(), 1);
  EXPECT_EQ(view->GetPage(2)->Name(), "Page2");
  EXPECT_EQ(view->GetPage(6), nullptr);
  EXPECT_TRUE(changes.empty()) << "the first page shown is not a change";
  // Pages lie side by side, one view wide.
  Rect p3 = view->GetPage(3)->GetComponent<RectTransform>()->CanvasRect();
  EXPECT_NEAR(p3.x, 1440.0f, 1e-3f);
  EXPECT_NEAR(p3.width, 720.0f, 1e-3f);
}

TEST_F(PagedFixture, SetPageImmediateAndAnimated) {
  view->SetPage(3, false);
  EXPECT_EQ(view->CurrentPage(), 3);
  EXPECT_NEAR(ContentX(), -1440.0f, 1e-3f);
  // Page 9 does not exist; the request ends at the last page, 5.
  view->SetPage(9, false);  // clamped
  EXPECT_EQ(view->CurrentPage(), 5);
  view->SetPage(2, true);
  EXPECT_EQ(view->CurrentPage(), 2) << "the current page changes when asked, the content follows";
  EXPECT_TRUE(view->IsScrolling());
  Frames(60);
  EXPECT_FALSE(view->IsScrolling());
  EXPECT_NEAR(ContentX(), -720.0f, 1e-3f);
  view->SetPage(2, true);  // no change, no notification
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{3, 1}, {5, 3}, {2, 5}}));
}

TEST_F(PagedFixture, SlowDragSnapsToTheNearestPage) {
  SlowDrag(-200, 10);  // less than half a page
  EXPECT_EQ(view->CurrentPage(), 1);
  EXPECT_NEAR(ContentX(), 0.0f, 1e-3f);
  EXPECT_TRUE(changes.empty());
  SlowDrag(-400, 10);  // more than half
  EXPECT_EQ(view->CurrentPage(), 2);
  EXPECT_NEAR(ContentX(), -720.0f, 1e-3f);
  // From -720 the content is dragged to -220, which is nearer to page 1 at 0 than to page 2.
  SlowDrag(+500, 10);
  EXPECT_EQ(view->CurrentPage(), 1);
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{2, 1}, {1, 2}}));
}

TEST_F(PagedFixture, QuickFlickTurnsOnePageAndStopsAtTheEnds) {
  // 150 units is well short of half a page (360), so only the speed can turn the page here.
  Input::InjectDrag(At(400, 640), At(250, 640), 3);  // 150 units in 3 frames
  Frames(90);
  EXPECT_EQ(view->CurrentPage(), 2);
  EXPECT_NEAR(ContentX(), -720.0f, 1e-3f);
  view->SetPage(1, false);
  Input::InjectDrag(At(250, 640), At(400, 640), 3);  // flick towards "page 0"
  Frames(90);
  EXPECT_EQ(view->CurrentPage(), 1);
  EXPECT_NEAR(ContentX(), 0.0f, 1e-3f);
  view->SetPage(5, false);
  // There is no page after 5, so the same flick that turned page 1 has to spring back.
  Input::InjectDrag(At(400, 640), At(250, 640), 3);
  Frames(90);
  EXPECT_EQ(view->CurrentPage(), 5);
}

TEST_F(PagedFixture, ButtonOnAPageClicksOnTapButNotOnSwipe) {
  GameObject* bo = MakeWidget(view->GetPage(1), "Buy", {0, 0}, {200, 100});
  int clicks = 0;
  bo->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Input::InjectTap(At(360, 640));
  Frames(3);
  EXPECT_EQ(clicks, 1);
  // Starts on the button but becomes a drag, so the view takes it over: the page turns and the
  // click count stays at 1.
  Input::InjectDrag(At(360, 640), At(100, 640), 4);
  Frames(90);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(view->CurrentPage(), 2);
}
