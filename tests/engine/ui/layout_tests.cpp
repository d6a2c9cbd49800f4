/*
 * Checks where UI rectangles end up, how group state is inherited, and which elements are
 * collected in what order. Each test builds a small tree on the fixture's world, reads the result,
 * and often changes the tree and reads again. No frame is stepped in between, so results have to
 * follow a change at once. Canvas space is 720 by 1280 units with y going up from the bottom edge,
 * while screen pixels count down from the top, and the expected numbers depend on keeping the two
 * apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_collector.h"
#include "ui_test_helpers.h"

using namespace engine;
using uitest::UIFixture;

namespace {
// The tolerance absorbs float rounding in the layout sums. The label names the table row, since a
// failure inside a loop would otherwise not tell which case broke.
void ExpectRect(const Rect& r, const Rect& want, const char* label) {
  EXPECT_NEAR(r.x, want.x, 1e-3f) << label;
  EXPECT_NEAR(r.y, want.y, 1e-3f) << label;
  EXPECT_NEAR(r.width, want.width, 1e-3f) << label;
  EXPECT_NEAR(r.height, want.height, 1e-3f) << label;
}
}  // namespace

TEST_F(UIFixture, AnchorsPivotsAndOffsetsPlaceRectsInCanvasSpace) {
  struct Case {
    const char* label;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    Rect want;
  };
  // The size is the span between the anchors plus the given size, so stretched rows use negative
  // numbers as margins: 720 - 20 = 700 wide. The pivot point is then put at the anchor plus the
  // position. For the top-right corner that is (710, 1270), and with pivot (1, 1) the rect reaches
  // 50 back from there to (660, 1220).
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 700, 1240}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 100}, {10, 20, 100, 100}},
      {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, {660, 1220, 50, 50}},
      {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 1200, 720, 80}},
      {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {360, 590, 100, 50}},
      {"half-width column", {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 360, 1280}},
  };
  GameObject* canvas = MakeCanvas("Canvas");
  for (const Case& c : cases) {
    GameObject* w = MakeWidget(canvas, c.label, c.pos, c.size, false, c.anchorMin, c.anchorMax);
    // Moving the pivot shifts the rect, so it has to be set before the rect is read.
    w->GetComponent<RectTransform>()->SetPivot(c.pivot);
    ExpectRect(w->GetComponent<RectTransform>()->CanvasRect(), c.want, c.label);
  }
}

TEST_F(UIFixture, ChildRectsFollowParentRectTransformOffsetAndScale) {
  GameObject* canvas = MakeCanvas("Canvas");
  // The panel covers (10, 20) to (710, 1260), which puts its centre at (360, 640).
  GameObject* panel = MakeWidget(canvas, "Panel", {0, 0}, {-20, -40}, false, {0, 0}, {1, 1});
  GameObject* child = MakeWidget(panel, "Child", {0, 0}, {100, 50}, false);
  child->GetTransform().SetLocalScale({2, 2, 1});
  // Scaling works around the pivot in the middle: 200 by 100 about (360, 640) starts at (260,
  // 590).
  ExpectRect(child->GetComponent<RectTransform>()->CanvasRect(), {260, 590, 200, 100}, "scaled x2");
  // The Transform's local position adds to the anchored position (tweens and clips move widgets with it).
  child->GetTransform().SetLocalPosition({5, 7, 0});
  ExpectRect(child->GetComponent<RectTransform>()->CanvasRect(), {265, 597, 200, 100}, "moved");
  // An object without a RectTransform stretches over its parent.
  GameObject* plain = world.CreateObject("Plain", panel);
  // The plain object passes the panel's rect on, so this fully stretched widget gets the panel's
  // own numbers.
  GameObject* inner = MakeWidget(plain, "Inner", {0, 0}, {0, 0}, false, {0, 0}, {1, 1});
  ExpectRect(inner->GetComponent<RectTransform>()->CanvasRect(), {10, 20, 700, 1240}, "through plain object");
  // Stretching over the parent as forms do.
  auto* rt = child->GetComponent<RectTransform>();
  rt->StretchToParent();
  // Scale and offset go back to neutral so that the expected rect is simply the panel's.
  child->GetTransform().SetLocalScale({1, 1, 1});
  child->GetTransform().SetLocalPosition({0, 0, 0});
  ExpectRect(rt->CanvasRect(), {10, 20, 700, 1240}, "stretched");
  // Axis 1 is vertical. The 100 is the size that results, not an amount added to the anchor span.
  rt->SetSizeWithCurrentAnchors(1, 100);
  EXPECT_NEAR(rt->Size().y, 100.0f, 1e-3f);
}

TEST_F(UIFixture, LetterboxMapsScreenPixelsToTheReferenceCanvas) {
  struct Case {
    const char* label;
    int w, h;
    Rect area;
    Vector2 screen, canvas;
  };
  // The game area is the largest 9:16 rect that fits, centred. On the tall phone the width sets
  // the scale, 1080 / 720 = 1.5, so the area is 1920 high with bars of (2400 - 1920) / 2 = 240.
  // Screen point (540, 1200) then maps to x = 540 / 1.5 = 360 and y = 1280 - (1200 - 240) / 1.5 =
  // 640.
  const Case cases[] = {
      {"exact 9:16", 720, 1280, {0, 0, 720, 1280}, {0, 1280}, {0, 0}},
      {"wide window, bars left and right", 1440, 1280, {360, 0, 720, 1280}, {1080, 0}, {720, 1280}},
      {"tall phone, bars above and below", 1080, 2400, {0, 240, 1080, 1920}, {540, 1200}, {360, 640}},
      {"small window", 360, 640, {0, 0, 360, 640}, {90, 320}, {180, 640}},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.w, c.h);
    ExpectRect(Screen::GameArea(), c.area, c.label);
    // Taken anew for each row, after the screen size is set, because the mapping depends on that
    // size.
    CanvasMapping m = CanvasMapping::Current();
    Vector2 cp = m.ScreenToCanvas(c.screen);
    EXPECT_NEAR(cp.x, c.canvas.x, 1e-3f) << c.label;
    EXPECT_NEAR(cp.y, c.canvas.y, 1e-3f) << c.label;
    // Mapping back has to give the starting pixel, which catches an offset or flip applied in one
    // direction only.
    Vector2 back = m.CanvasToScreen(cp);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f) << c.label;
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f) << c.label;
    EXPECT_NEAR(m.CanvasSize().y, 1280.0f, 1e-3f) << c.label;
  }
  Screen::SetSize(1440, 1280);
  EXPECT_FALSE(Screen::InGameArea({100, 640}));  // in the left bar
  EXPECT_TRUE(Screen::InGameArea({720, 640}));
  Screen::SetLetterbox(false);
  ExpectRect(Screen::GameArea(), {0, 0, 1440, 1280}, "no letterbox");
}

TEST_F(UIFixture, ScreenRectOfAWidgetOnAScaledScreen) {
  Screen::SetSize(1080, 2400);  // scale 1.5, 240 px bars
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* w = MakeWidget(canvas, "W", {0, 0}, {100, 100}, false, {0, 0}, {0, 0});
  w->GetComponent<RectTransform>()->SetPivot({0, 0});
  // The game area ends at 240 + 1920 = 2160 pixels from the top. The widget's 100 units become 150
  // pixels, and its top edge lies that far above the area's bottom.
  ExpectRect(w->GetComponent<RectTransform>()->ScreenRect(), {0, 2160 - 150, 150, 150}, "bottom-left widget");
  Vector2 c = WidgetScreenCenter(*w);
  EXPECT_NEAR(c.x, 75.0f, 1e-3f);
  EXPECT_NEAR(c.y, 2160.0f - 75.0f, 1e-3f);
}

TEST_F(UIFixture, CanvasGroupAlphaMultipliesAndIgnoreParentGroupsStops) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* a = MakeWidget(canvas, "A", {0, 0}, {10, 10}, false);
  GameObject* b = MakeWidget(a, "B", {0, 0}, {10, 10}, false);
  GameObject* c = MakeWidget(b, "C", {0, 0}, {10, 10}, false);
  a->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto* gb = b->AddComponent<CanvasGroup>();
  gb->SetAlpha(0.5f);
  gb->SetInteractable(false);
  // C has no group of its own yet, so this is purely what it inherits: 0.5 from A times 0.5 from
  // B.
  EXPECT_FLOAT_EQ(ComputeGroupState(*c).alpha, 0.25f);
  EXPECT_FALSE(ComputeGroupState(*c).interactable);
  // State flows downwards only; B being switched off must not reach its parent A.
  EXPECT_TRUE(ComputeGroupState(*a).interactable);
  auto* gc = c->AddComponent<CanvasGroup>();
  gc->SetIgnoreParentGroups(true);
  gc->SetAlpha(0.8f);
  // With parents ignored, neither the 0.25 nor B's interactable flag reaches C.
  EXPECT_FLOAT_EQ(ComputeGroupState(*c).alpha, 0.8f);
  EXPECT_TRUE(ComputeGroupState(*c).interactable);
  gb->SetEnabled(false);  // a disabled group has no effect
  // Only A's 0.5 is left for B.
  EXPECT_FLOAT_EQ(ComputeGroupState(*b).alpha, 0.5f);
}

TEST_F(UIFixture, CollectedElementsCarryGroupAlphaAndDrawOrder) {
  // The canvas with the higher order is created first, so creation order cannot pass for draw
  // order below.
  GameObject* high = MakeCanvas("High", 10);
  GameObject* low = MakeCanvas("Low", 0);
  MakeWidget(high, "H", {0, 0}, {10, 10});
  GameObject* l1 = MakeWidget(low, "L1", {0, 0}, {10, 10});
  MakeWidget(low, "L2", {0, 0}, {10, 10});
  l1->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  auto elems = CollectUI(world);
  // Stops the test on a wrong count, before the elements are read by index.
  ASSERT_EQ(elems.size(), 3u);
  EXPECT_EQ(elems[0].object->Name(), "L1");
  EXPECT_EQ(elems[1].object->Name(), "L2");
  EXPECT_EQ(elems[2].object->Name(), "H");
  EXPECT_FLOAT_EQ(elems[0].groupAlpha, 0.5f);
  // Inactive objects and disabled graphics are not drawn.
  l1->SetActive(false);
  high->GetComponentInChildren<Image>()->SetEnabled(false);
  // The list is collected again because the earlier one describes the tree before the changes.
  elems = CollectUI(world);
  ASSERT_EQ(elems.size(), 1u);
  EXPECT_EQ(elems[0].object->Name(), "L2");
}

TEST_F(UIFixture, CanvasesAreFoundWhereverTheySitAndOnlyInTheirOwnWorld) {
  // Canvases below plain objects, at different depths, between props that hold none.
  GameObject* level = world.CreateObject("Level");
  for (int i = 0; i < 3; ++i) world.CreateObject("Prop" + std::to_string(i), level);
  GameObject* holder = world.CreateObject("Holder", world.CreateObject("Deep", level));
  GameObject* deep = MakeCanvas("DeepCanvas", 5);
  // Moved only after it was built, so the search has to follow the present tree and not the place
  // of creation.
  deep->SetParent(holder);
  MakeWidget(deep, "D", {0, 0}, {10, 10});
  GameObject* top = MakeCanvas("Top", 0);
  MakeWidget(top, "T", {0, 0}, {10, 10});
  // A canvas of another world is not this world's UI.
  World other{std::make_unique<TestClock>()};
  GameObject* foreign = other.CreateObject("Foreign");
  foreign->AddComponent<RectTransform>();
  foreign->AddComponent<Canvas>();
  // Puts the fixture's world back as the current one, now that a second world has been built.
  world.MakeCurrent();

  auto names = [&] {
    std::vector<std::string> out;
    for (const UIElement& e : CollectUI(world)) out.push_back(e.object->Name());
    return out;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> names;
  };
  // The rows run in order and build on each other: the canvas can only reappear because the row
  // before hid it. Names are listed in draw order, so the canvas with order 0 comes before the one
  // with order 5.
  const std::vector<Case> cases = {
      {"as built", [] {}, {"T", "D"}},
      {"an ancestor of the deep canvas switched off", [&] { holder->SetActive(false); }, {"T"}},
      {"switched on again", [&] { holder->SetActive(true); }, {"T", "D"}},
      {"the deep canvas moved under a prop", [&] { deep->SetParent(level->Children().front()); }, {"T", "D"}},
      {"the top canvas destroyed", [&] { world.DestroyImmediate(top); }, {"D"}},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(names(), c.names) << c.what;
  }
}

TEST_F(UIFixture, SizesWithoutMatricesAgreeWithTheFullLayout) {
  GameObject* canvas = MakeCanvas("Canvas");
  // The anchors span 0.8 of 720 = 576, less 21.3 leaves a width of 554.7. Uneven numbers like
  // these give rounding differences between the two calculations a chance to show.
  GameObject* panel = MakeWidget(canvas, "Panel", {3, 4}, {-21.3f, -40.7f}, false, {0.1f, 0}, {0.9f, 1});
  panel->GetTransform().SetLocalScale({2, 2, 1});  // scale is not size
  GameObject* plain = world.CreateObject("Plain", panel);
  GameObject* inner = MakeWidget(plain, "Inner", {0, 0}, {7.7f, 0}, false, {0.25f, 0.3f}, {0.75f, 0.35f});
  GameObject* world3d = MakeCanvas("WorldCanvas");
  world3d->GetComponent<Canvas>()->SetRenderMode(RenderMode::WorldSpace);
  world3d->GetComponent<RectTransform>()->SetSizeDelta({300, 150});
  GameObject* onWorld = MakeWidget(world3d, "OnWorld", {0, 0}, {-10, 0}, false, {0, 0}, {0.5f, 1});
  GameObject* loose = world.CreateObject("Loose");
  // There is no canvas above this widget. The test names no expected size for it, only that both
  // ways agree.
  GameObject* noCanvas = MakeWidget(loose, "NoCanvas", {0, 0}, {-100, 33}, false, {0, 0}, {1, 0.5f});
  for (GameObject* g : {canvas, panel, plain, inner, world3d, onWorld, loose, noCanvas}) {
    Vector2 want = ComputeUILayout(*g).localRect.Size();
    // Compared without a tolerance, so the short way has to do the same arithmetic as the full
    // layout.
    EXPECT_EQ(ComputeUISize(*g), want) << g->Name();
  }
}
