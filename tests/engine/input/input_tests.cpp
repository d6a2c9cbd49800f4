/*
 * Feeds raw key and pointer events, or scripted taps and drags, into the static input state and
 * reads back what game code would see. Events are collected first and only take effect when the
 * world steps, so each test alternates between sending events and running a frame. Scripted input
 * is spread over several frames and queued one gesture after the other. The last test checks the
 * conversion between key codes and their names.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"
#include "engine/ui/ui_module.h"

using namespace engine;

namespace {
struct InputFixture : ::testing::Test {
  World world{std::make_unique<TestClock>()};
  // The input state is shared by the whole process, so it is reset here against leftovers from
  // earlier tests and again in the destructor for later ones.
  InputFixture() {
    Input::Reset();
    InstallUIModule(world);
  }
  ~InputFixture() override { Input::Reset(); }
  void Frame() { world.Step(1.0 / 60.0); }
};
}  // namespace

TEST_F(InputFixture, KeysAreHeldAcrossFramesAndEdgesLastOneFrame) {
  Input::KeyDown(KeyCode::Space);
  EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "raw events wait for the next frame";
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::AnyKey());
  Input::KeyDown(KeyCode::Space);  // key repeat from the window is not a new press
  Frame();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  Input::KeyUp(KeyCode::Space);
  Frame();
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));

  // One call covers two frames: the press shows in the first and the release in the second.
  Input::InjectKeyPress(KeyCode::Escape);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputFixture, InjectedTapAndDragSpreadOverFrames) {
  Input::InjectTap({100, 200});
  Input::InjectDrag({10, 10}, {40, 10}, 3);
  // The tap takes 2 frames, press and release. The drag takes 5: press, three moves and release.
  EXPECT_EQ(Input::PendingScriptFrames(), 2 + 5);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::mousePosition(), Vector2(100, 200));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();  // the drag presses
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frame();
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  // The 30 units from x = 10 to x = 40 are split over 3 moves, so each one covers 10.
  EXPECT_EQ(t.deltaPosition, Vector2(10, 0));
  Frame();
  Frame();
  EXPECT_EQ(Input::mousePosition(), Vector2(40, 10));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The ended touch is still listed in its release frame, so one more frame is needed before the
  // count drops to 0.
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::PendingScriptFrames(), 0);
}

TEST_F(InputFixture, BackEndEventsFingersAndQuickTaps) {
  // Two fingers.
  Input::PointerDown(0, 10, 10);
  Input::PointerDown(1, 500, 500);
  Frame();
  EXPECT_EQ(Input::touchCount(), 2);
  // `GetTouch` takes a position in the list, not a finger id; the two agree here only while both
  // fingers are listed.
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  Input::PointerMove(1, 520, 500);
  Input::PointerUp(0, 10, 10);
  Frame();
  EXPECT_EQ(Input::touchCount(), 2) << "a finger that ended this frame still counts";
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  Frame();
  EXPECT_EQ(Input::touchCount(), 1);
  Input::PointerCancel(1);
  Frame();
  // Finger 0 has left the list, so finger 1 is now found at index 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);

  // A press and release between two frames is still seen as a press.
  Input::PointerDown(0, 5, 5);
  Input::PointerUp(0, 5, 5);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The button also reads as held in this frame, although the release has already arrived.
  EXPECT_TRUE(Input::GetMouseButton(0));
  // Hovering moves the mouse position only.
  Frame();
  Input::PointerMove(0, 70, 80);
  Frame();
  EXPECT_EQ(Input::mousePosition(), Vector2(70, 80));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST(KeyNames, RoundTrip) {
  // Includes `None` and needs each name to be unique, since two codes sharing a name could not
  // both come back as themselves.
  for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k)
    EXPECT_EQ(KeyFromName(KeyName(static_cast<KeyCode>(k))), static_cast<KeyCode>(k));
  EXPECT_EQ(KeyFromName("escape"), KeyCode::Escape);
  // Unknown and null names both give `None` instead of failing.
  EXPECT_EQ(KeyFromName("NoSuchKey"), KeyCode::None);
  EXPECT_EQ(KeyFromName(nullptr), KeyCode::None);
}
