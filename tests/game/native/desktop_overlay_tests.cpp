// The desktop service's overlay as widgets: the launch logo, the simulated video with its countdown and
// close button, drawn over (and taking the input of) everything else.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "game/native/desktop_native_service.h"
#include "game/native/desktop_overlay_view.h"

namespace Quellar {
namespace {

using Strings = std::vector<std::string>;

// Each message becomes one "method:message" text, such as "onVideoAdReward:1#0#v_5". Delivering
// empties the queue, so a second call shows just what has arrived since the first.
Strings OverlayReplies(NativeBridge& bridge) {
  Strings out;
  bridge.DeliverMessages([&](const NativeMessage& m) { out.push_back(m.method + ":" + m.message); });
  return out;
}

class DesktopOverlayTest : public ::testing::Test {
 protected:
  // Input and Screen are static and outlive a test, so both are reset before the world is built.
  // With no load time, the three-second video starts counting at the service's first update after
  // showAD.
  void SetUp() override {
    engine::Input::Reset();
    engine::Screen::Reset();
    engine::InstallUIModule(world);
    DesktopNativeOptions o;
    o.headless = false;
    o.videoSeconds = 3.0f;
    o.videoLoadSeconds = 0.0f;
    service = std::make_unique<DesktopNativeService>(o);
    object = service->CreateObject("com.trovik.service.JniService");
  }
  void TearDown() override { engine::Input::Reset(); }
  // A frame of the world, then the service, as the SDK component runs it.
  void Frame(float seconds = 0.1f) {
    world.Step(seconds);
    // The service updates after the world step, so a hideLogo or showAD made before Frame already
    // shows on the overlay when Frame returns.
    service->Update(world, seconds);
  }
  // A hidden overlay stays in the world as an inactive object, so the lookup has to include
  // inactive ones.
  engine::GameObject* Overlay() const { return world.FindIncludingInactive(DesktopOverlayView::kRootName); }
  engine::GameObject* Part(const char* path) const { return Overlay() ? Overlay()->FindChild(path) : nullptr; }
  // Needs an existing overlay: Part gives null without one, and the result is used unchecked here.
  std::string Countdown() const { return Part("Video/Countdown")->GetComponent<engine::Text>()->GetText(); }

  // Declared first so that it is destroyed last: the object and the service go while the world
  // they drew into still exists.
  engine::World world{std::make_unique<engine::TestClock>()};
  std::unique_ptr<DesktopNativeService> service;
  std::unique_ptr<NativeObject> object;
};

// The logo is up from the first frame without any call, and hiding it switches off the whole root,
// not just the logo part.
TEST_F(DesktopOverlayTest, LogoCoversTheGameUntilHidden) {
  Frame();
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_TRUE(Overlay()->ActiveSelf());
  EXPECT_TRUE(Part("Logo")->ActiveSelf());
  EXPECT_FALSE(Part("Video")->ActiveSelf());
  auto* canvas = Overlay()->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->SortingOrder(), DesktopOverlayView::kSortingOrder);
  object->CallStatic("hideLogo", {});
  Frame();
  EXPECT_FALSE(Overlay()->ActiveSelf());
}

TEST_F(DesktopOverlayTest, VideoShowsItsCountdownAndProgress) {
  object->CallStatic("hideLogo", {});
  object->CallStatic("showAD", {4, std::string("v_5")});
  // A frame of zero length applies both calls without using up any of the video's time.
  Frame(0.0f);
  ASSERT_TRUE(Part("Video")->ActiveSelf());
  EXPECT_FALSE(Part("Logo")->ActiveSelf());
  EXPECT_EQ(Countdown(), "Reward in 3 seconds");
  Frame(1.5f);
  // The remaining time is rounded up: 3 - 1.5 = 1.5 seconds reads as 2, and 0.5 reads as "1
  // second", in the singular. The progress bar runs the other way, 1.5 / 3 = 0.5.
  EXPECT_EQ(Countdown(), "Reward in 2 seconds");
  EXPECT_NEAR(Part("Video/ProgressTrack/Progress")->GetComponent<engine::Image>()->FillAmount(), 0.5f, 1e-4f);
  Frame(1.0f);
  EXPECT_EQ(Countdown(), "Reward in 1 second");
  Frame(0.5f);
  EXPECT_FALSE(Overlay()->ActiveSelf());
  // The first field, 1, is success; the last is the placement given to showAD.
  EXPECT_EQ(OverlayReplies(*service), Strings{"onVideoAdReward:1#0#v_5"});
}

TEST_F(DesktopOverlayTest, TheVideoTakesTheInputAndItsCloseButtonFails) {
  // A game button under the overlay, as big as the screen.
  auto* gameCanvas = world.CreateObject("GameCanvas");
  gameCanvas->AddComponent<engine::Canvas>();
  gameCanvas->AddComponent<engine::GraphicRaycaster>();
  auto* gameButton = world.CreateObject("Start", gameCanvas);
  gameButton->AddComponent<engine::RectTransform>()->StretchToParent();
  gameButton->AddComponent<engine::Image>();
  int gameClicks = 0;
  gameButton->AddComponent<engine::Button>()->onClick.AddListener([&] { ++gameClicks; });

  object->CallStatic("hideLogo", {});
  object->CallStatic("showAD", {4, std::string("v_7")});
  Frame(0.0f);
  const engine::Vector2 middle(engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f);
  auto* events = engine::EventSystem::Of(world);
  ASSERT_NE(events, nullptr);
  // The game button covers this point too, so hitting Video shows that the overlay is on top.
  EXPECT_EQ(events->RaycastObject(world, middle), Part("Video"));
  engine::Input::InjectTap(middle);
  // The tap needs a few frames to play out. They are short, 0.03 seconds in all, so the video can
  // not end by itself meanwhile.
  for (int i = 0; i < 3; ++i) Frame(0.01f);
  EXPECT_EQ(gameClicks, 0);
  EXPECT_TRUE(OverlayReplies(*service).empty());

  auto* close = Part("Video/Close");
  auto corners = close->GetComponent<engine::RectTransform>()->ScreenRect();
  engine::Input::InjectTap(corners.Center());
  for (int i = 0; i < 3; ++i) Frame(0.01f);
  // Closing early answers with 0 in the first field, a failure for the same placement.
  EXPECT_EQ(OverlayReplies(*service), Strings{"onVideoAdReward:0#0#v_7"});
  EXPECT_FALSE(Overlay()->ActiveSelf());
  // Gone, the overlay lets the game have its input again.
  engine::Input::InjectTap(middle);
  for (int i = 0; i < 3; ++i) Frame(0.01f);
  // The same tap now counts, so the zero above came from the overlay and not from a button that
  // can not be clicked.
  EXPECT_EQ(gameClicks, 1);
}

TEST_F(DesktopOverlayTest, ANewWorldGetsItsOwnOverlay) {
  Frame();
  ASSERT_NE(Overlay(), nullptr);
  {
    // The inner scope destroys this world while the service lives on, leaving the service with an
    // overlay whose objects no longer exist.
    engine::World next{std::make_unique<engine::TestClock>()};
    service->Update(next, 0.1f);
    EXPECT_NE(next.FindIncludingInactive(DesktopOverlayView::kRootName), nullptr);
  }
  // That world is gone with its overlay; back in this one nothing dangles.
  object->CallStatic("showAD", {4, std::string("v_1")});
  Frame();
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_TRUE(Part("Video")->ActiveSelf());
}

TEST_F(DesktopOverlayTest, TheServiceMayGoBeforeTheWorld) {
  object->CallStatic("showAD", {4, std::string("v_1")});
  Frame();
  ASSERT_NE(Overlay(), nullptr);
  // The object goes before the service that made it. The step after both gives the world a frame
  // to drop the overlay, which must not outlive its service.
  object.reset();
  service.reset();
  world.Step(0.1);
  EXPECT_EQ(world.FindIncludingInactive(DesktopOverlayView::kRootName), nullptr);
}

}  // namespace
}  // namespace Quellar
