/*
 * Checks where pointer input ends up: which widget is topmost under a point, and which handler
 * gets the down, up, click and drag events. Each test builds canvases and widgets in a headless
 * world, then either asks the event system for a hit at once or injects input and steps frames so
 * that it is dispatched. Recorders and listeners append to a list whose content and order the test
 * compares. Points are mostly canvas units with y up, which At turns into screen pixels; (360,
 * 640) is the middle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "ui_test_helpers.h"

using namespace engine;
using uitest::UIFixture;

namespace {
// Records every pointer event it gets, as "Name.Event".
struct Recorder : Component,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler {
  // The list is borrowed, so it can still be read after the recorder's widget has been destroyed.
  explicit Recorder(std::vector<std::string>* t) : trace(t) {}
  std::vector<std::string>* trace;
  void Add(const char* e) { trace->push_back(Name() + "." + e); }
  void OnPointerDown(PointerEventData&) override { Add("Down"); }
  void OnPointerUp(PointerEventData&) override { Add("Up"); }
  void OnPointerClick(PointerEventData&) override { Add("Click"); }
  void OnBeginDrag(PointerEventData&) override { Add("BeginDrag"); }
  void OnDrag(PointerEventData&) override { Add("Drag"); }
  void OnEndDrag(PointerEventData&) override { Add("EndDrag"); }
};

struct RoutingFixture : UIFixture {
  std::vector<std::string> trace;
  // Raycasts against the current state without stepping a frame, so a change to sorting, order or
  // flags has to show in the very next hit.
  GameObject* Hit(Vector2 canvasPoint) { return EventSystem::Of(world)->RaycastObject(world, At(canvasPoint.x, canvasPoint.y)); }
  std::string HitName(Vector2 canvasPoint) {
    GameObject* g = Hit(canvasPoint);
    return g ? g->Name() : "none";
  }
  // Injecting alone runs no handlers; the frames stepped here let press, release and click be
  // dispatched before the caller checks.
  void Tap(Vector2 canvasPoint) {
    Input::InjectTap(At(canvasPoint.x, canvasPoint.y));
    Frames(3);
  }
};
}  // namespace

TEST_F(RoutingFixture, TopMostWidgetTakesThePointer) {
  GameObject* back = MakeCanvas("BackCanvas", 0);
  GameObject* front = MakeCanvas("FrontCanvas", 5);
  // Anchors from 0 to 1 with a zero size stretch Back over the whole canvas, so it is found
  // wherever nothing lies above it.
  MakeWidget(back, "Back", {0, 0}, {0, 0}, true, {0, 0}, {1, 1});
  // Covers x 260 to 460 and y 540 to 740, which leaves (50, 50) to Back.
  GameObject* frontImage = MakeWidget(front, "Front", {0, 0}, {200, 200});
  // Canvas sort order beats scene order.
  EXPECT_EQ(HitName({360, 640}), "Front");
  EXPECT_EQ(HitName({50, 50}), "Back");
  front->GetComponent<Canvas>()->SetSortingOrder(-1);
  EXPECT_EQ(HitName({360, 640}), "Back");
  // Front's canvas must be on top again, or Back would hide the sibling checks that follow.
  front->GetComponent<Canvas>()->SetSortingOrder(5);

  // Within a canvas the later sibling is on top.
  GameObject* a = MakeWidget(front, "A", {0, 0}, {100, 100});
  GameObject* b = MakeWidget(front, "B", {0, 0}, {100, 100});
  EXPECT_EQ(HitName({360, 640}), "B");
  // Being first puts B under Front as well as under A: the order is now B, Front, A. The later
  // checks peel these off from the top.
  b->SetAsFirstSibling();
  EXPECT_EQ(HitName({360, 640}), "A");

  // Pass-through cases: not a raycast target, a group that does not block, inactive.
  a->GetComponent<Image>()->SetRaycastTarget(false);
  EXPECT_EQ(HitName({360, 640}), "Front");
  // The group sits on Front alone, so its siblings A and B keep their own blocking.
  frontImage->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  EXPECT_EQ(HitName({360, 640}), "B");  // B is under Front in the tree order, not a child of it
  b->SetActive(false);
  EXPECT_EQ(HitName({360, 640}), "Back");
  // A canvas without a raycaster takes no input at all.
  back->GetComponent<GraphicRaycaster>()->SetEnabled(false);
  // With Back's raycaster off nothing is left: A is no target, Front does not block and B is
  // inactive.
  EXPECT_EQ(HitName({360, 640}), "none");
}

TEST_F(RoutingFixture, NestedOverrideCanvasSortsAboveAHigherRootCanvas) {
  GameObject* low = MakeCanvas("Low", 0);
  GameObject* mid = MakeCanvas("Mid", 10);
  MakeWidget(mid, "MidImage", {0, 0}, {300, 300});
  GameObject* nested = MakeWidget(low, "Nested", {0, 0}, {300, 300});
  // Without a canvas of its own Nested sorts with Low, at 0, and loses to Mid at 10.
  EXPECT_EQ(HitName({360, 640}), "MidImage");
  // Nested gets no raycaster of its own, yet it must still be found once its canvas sorts on top.
  auto* c = nested->AddComponent<Canvas>();
  c->SetOverrideSorting(true);
  c->SetSortingOrder(20);
  EXPECT_EQ(HitName({360, 640}), "Nested");
  EXPECT_EQ(c->EffectiveSortingOrder(), 20);
  c->SetOverrideSorting(false);  // back to the parent's order
  // The 20 set above is still stored but does not count while the override is off.
  EXPECT_EQ(c->EffectiveSortingOrder(), 0);
  EXPECT_EQ(HitName({360, 640}), "MidImage");
}

TEST_F(RoutingFixture, RotatedWidgetHitsOnlyInsideItsShape) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* w = MakeWidget(canvas, "Diamond", {0, 0}, {100, 100});
  w->GetTransform().SetLocalEulerAngles({0, 0, 45});
  // 65 is beyond the upright square's half side of 50, so this hit fails if the rotation is
  // ignored.
  EXPECT_EQ(HitName({360, 640 + 65}), "Diamond");  // along the diagonal, within 70.7
  // The offset (45, 45) lies along one of the turned square's own axes at a distance of 63.6, past
  // the half side of 50.
  EXPECT_EQ(HitName({360 + 45, 640 + 45}), "none"); // inside the upright square, outside the diamond
}

TEST_F(RoutingFixture, ButtonsClickOnlyWhenInteractableAndBlockWhatIsBelow) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* below = MakeWidget(canvas, "Below", {0, 0}, {0, 0}, true, {0, 0}, {1, 1});
  below->AddComponent<Recorder>(&trace);
  GameObject* bo = MakeWidget(canvas, "Button", {0, 0}, {200, 100});
  auto* button = bo->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  Tap({360, 640});
  EXPECT_EQ(clicks, 1);
  // Below is a sibling of the button, not its parent, so events neither fall through nor bubble to
  // it.
  EXPECT_TRUE(trace.empty());

  button->SetInteractable(false);
  Tap({360, 640});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(trace.empty()) << "a disabled button still covers what lies beneath";
  EXPECT_EQ(button->CurrentState(), Selectable::State::Disabled);

  button->SetInteractable(true);
  // The group is on the canvas, so the button has to take its state from an ancestor.
  auto* group = canvas->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  Tap({360, 640});
  EXPECT_EQ(clicks, 1) << "a non-interactable canvas group disables the button";
  group->SetInteractable(true);

  // Outside the button, which covers x 260 to 460 and y 590 to 690. Since the trace was not
  // cleared, the exact match also proves that the tap under the group left nothing on Below.
  Tap({50, 50});
  EXPECT_EQ(trace, (std::vector<std::string>{"Below.Down", "Below.Up", "Below.Click"}));
}

TEST_F(RoutingFixture, ReleasingElsewhereOrDraggingCancelsTheClick) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* pad = MakeWidget(canvas, "Pad", {0, 0}, {0, 0}, true, {0, 0}, {1, 1});
  pad->AddComponent<Recorder>(&trace);
  // A child of the pad, centred at y = 640 + 300 = 940, so that events the button does not handle
  // can go up to the pad.
  GameObject* bo = MakeWidget(pad, "Button", {0, 300}, {200, 100});
  int clicks = 0;
  bo->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

  // Press on the button, release off it: no click.
  Input::InjectPress(At(360, 940));
  // This point is over the pad, so the release lands on a different widget than the press.
  Input::InjectRelease(At(360, 100));
  Frames(3);
  EXPECT_EQ(clicks, 0);

  // A drag from the button goes to the pad (the drag handler above it) and the button lets go.
  trace.clear();
  Input::InjectDrag(At(360, 940), At(360, 740), 5);
  Frames(8);
  EXPECT_EQ(clicks, 0);
  // An assert, because front() and back() need a list that is not empty; begin, one drag and end
  // make three.
  ASSERT_GE(trace.size(), 3u);
  // No "Pad.Down" comes first: the button took the press, and only the drag went up to the pad.
  EXPECT_EQ(trace.front(), "Pad.BeginDrag");
  EXPECT_EQ(trace.back(), "Pad.EndDrag");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Pad.Click"), 0);

  // Small jitter under the drag threshold still clicks.
  Input::InjectDrag(At(360, 940), At(364, 943), 2);
  // The pointer moved by (4, 3), a distance of 5, and is still over the button when released.
  Frames(5);
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingFixture, DragAreaGetsPositionsAndDeltasInOrder) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* area = MakeWidget(canvas, "Area", {0, 0}, {0, 0}, true, {0, 0}, {1, 1});
  auto* trigger = area->AddComponent<EventTrigger>();
  std::vector<std::string> events;
  Vector2 press(0), last(0);
  float totalDelta = 0;
  trigger->onPointerDown.AddListener([&](PointerEventData& e) {
    events.push_back("down");
    press = e.pressPosition;
  });
  trigger->onBeginDrag.AddListener([&](PointerEventData&) { events.push_back("begin"); });
  trigger->onDrag.AddListener([&](PointerEventData& e) {
    events.push_back("drag");
    last = e.position;
    // Deltas are summed to show that the drag events together account for the whole move,
    // including the part made before the drag began.
    totalDelta += e.delta.x;
  });
  trigger->onEndDrag.AddListener([&](PointerEventData&) { events.push_back("end"); });
  trigger->onPointerUp.AddListener([&](PointerEventData&) { events.push_back("up"); });
  trigger->onPointerClick.AddListener([&](PointerEventData&) { events.push_back("click"); });

  // These are raw screen pixels, not passed through At, so they compare directly with the event
  // positions below.
  Input::InjectDrag({300, 600}, {400, 600}, 4);
  Frames(6);
  // One drag event for each of the 4 steps; the release comes before the end of the drag, and no
  // click follows.
  EXPECT_EQ(events, (std::vector<std::string>{"down", "begin", "drag", "drag", "drag", "drag", "up", "end"}));
  EXPECT_EQ(press, Vector2(300, 600));
  EXPECT_EQ(last, Vector2(400, 600));
  EXPECT_FLOAT_EQ(totalDelta, 100.0f);
  EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(RoutingFixture, DestroyingThePressedWidgetMidPressIsSafe) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* w = MakeWidget(canvas, "W", {0, 0}, {200, 200});
  w->AddComponent<Recorder>(&trace);
  Input::InjectPress(At(360, 640));
  // One frame delivers the press, so W is the pressed widget when it is destroyed.
  Frames(1);
  world.Destroy(w);
  // Gives the destruction a frame to take effect before the release comes in.
  Frames(1);
  Input::InjectRelease(At(360, 640));
  Frames(2);
  // Neither an Up nor a Click may follow: the release has to be dropped once its widget is gone.
  EXPECT_EQ(trace, (std::vector<std::string>{"W.Down"}));
}
