// The form base: widget table, texts, rolling numbers, sort orders, closing, and the form helpers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/exceptions.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"
#include "framework/ui/ui_form_logic_registry.h"
#include "game/run/game_events.h"
#include "game/ui/common_button.h"
#include "game/ui/slider.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_helper.h"
#include "game/ui/ui_parse.h"
#include "tests/game/ui/form_fixture.h"

using engine::GameObject;
using ui_test::FormAsset;
using ui_test::TestGuiForm;

// The tests write small JSON layouts, open them as TestGuiForm, and read the outcome back from
// widgets, canvases and the log. Each layout names its logic as Test.GuiForm, and this
// registration binds that name to the class. FormTest::SetUp supplies the layouts and localisation
// strings, so the expected texts follow from those. Time is advanced by stepping frames, so a
// number of frames stands for a duration. The tests of fades, frame events and the common button
// use bare world objects with no form open.
QUELLAR_REGISTER_UI_FORM_LOGIC(TestGuiForm, "Test.GuiForm");

namespace {

// A layout with a text authored as a key, an empty text, an image, a nested canvas and an animated root.
std::string Layout(const std::string& name, int rootOrder = 5, int nestedOrder = 7) {
  // Of the six gameObjects entries, the second Title repeats a name and Ghost has no object behind
  // it, so four reach the widget table. Label sits inside the inactive Panel and is therefore
  // listed with a path. The brace depth matters: nlohmann turns a list whose items are all pairs
  // starting with a string into an object, and any other list into an array.
  nlohmann::json doc = {
      {"name", name}, {"logic", "Test.GuiForm"}, {"tag", "Test"},
      {"components", {{{"type", "Canvas"}, {"sortingOrder", rootOrder}},
                      {{"type", "Animator"}, {"states", {{{"name", "FormOut"}, {"clip", {{"length", 0.3}}}}}}}}},
      {"gameObjects", {"Title", "Count", "Bar", "Title", "Ghost", {{"name", "Label"}, {"path", "Panel/Label"}}}},
      {"children",
       {{{"name", "Title"}, {"tag", "Test"}, {"components", {{{"type", "Text"}, {"text", "Test.Hello"}}}}},
        {{"name", "Count"}, {"tag", "Test"}, {"components", {{{"type", "Text"}, {"text", ""}}}}},
        {{"name", "Bar"}, {"components", {{{"type", "Image"}}}}},
        {{"name", "Panel"},
         {"active", false},
         {"components", {{{"type", "Canvas"}, {"sortingOrder", nestedOrder}}}},
         {"children", {{{"name", "Label"}, {"tag", "Test"}, {"components", {{{"type", "Text"}, {"text", "Test.Hello"}}}}}}}}}}};
  return doc.dump();
}

class FormTest : public ui_test::FormFixture {
 protected:
  // The base set-up runs first because the lines after it use the fixture's localization and file
  // writing. Test.Title gets no string on purpose: a test below relies on that key being unknown.
  void SetUp() override {
    FormFixture::SetUp();
    localization->AddRawString("Test.Hello", "Hello {0}");
    localization->AddRawString("Test.Count", "{0} coins");
    for (const char* n : {"A", "B", "C"}) Write(FormAsset(n), Layout(n));
  }
  // The component is used without a check, so pass only widgets that carry a Text: Title, Count or
  // Label, not Bar.
  std::string TextOf(GameObject* g) { return g->GetComponent<engine::Text>()->GetText(); }
};

TEST_F(FormTest, WidgetTableNamesTheLayoutsObjectsAndReportsWhatIsMissing) {
  TestGuiForm* form = Open("A");
  ASSERT_NE(form, nullptr);
  // Six entries, less the repeated Title and the missing Ghost, leave Title, Count, Bar and Label.
  EXPECT_EQ(form->gameObjects().Count(), 4);
  EXPECT_EQ(form->GetObj("Title")->Name(), "Title");
  EXPECT_EQ(form->GetObj("Label")->Parent()->Name(), "Panel") << "entries may give a path";
  EXPECT_TRUE(Logged("Widget 'Ghost' of form 'A' is not in its layout."));
  EXPECT_TRUE(Logged("Widget 'Title' is listed twice"));

  // A missing name ends the handler with an error naming it; nothing after it runs.
  EXPECT_THROW(form->GetObj("Ghost"), engine::KeyNotFoundException);
  bool after = false;
  // Guard catches what the handler throws and returns false, so the test can go on and see that
  // the flag was never set.
  EXPECT_FALSE(engine::World::Guard("test handler", [&] {
    form->UpdataText("Ghost", {1});
    after = true;
  }));
  EXPECT_FALSE(after);
  EXPECT_TRUE(Logged("'Ghost'"));
  // A widget without the component an operation needs is a null reference.
  EXPECT_THROW(form->UpdataText("Bar", {1}), engine::NullReferenceException);
  // Bar carries only an Image, so it has neither the Text that UpdataText writes to nor the
  // Animator that PlayAnimator needs.
  EXPECT_THROW(form->PlayAnimator("Bar", "Go"), engine::NullReferenceException);
}

TEST_F(FormTest, AuthoredKeysAreLocalisedOnceWithZeroAndUpdataTextUsesTagAndName) {
  TestGuiForm* form = Open("A");
  ASSERT_NE(form, nullptr);
  // The authored text Test.Hello is looked up as a key, giving "Hello {0}", and the placeholder is
  // filled with 0.
  EXPECT_EQ(TextOf(form->GetObj("Title")), "Hello 0");
  EXPECT_EQ(TextOf(form->GetObj("Label")), "Hello 0") << "inactive texts too";
  EXPECT_EQ(TextOf(form->GetObj("Count")), "") << "an empty text stays empty";

  // Tag Test and name Count form the key Test.Count, whose string "{0} coins" takes the argument,
  // so 1200 shows as "1200 coins".
  form->UpdataText("Count", {1200});
  EXPECT_EQ(TextOf(form->GetObj("Count")), "1200 coins");
  form->UpdataText("Title", {std::string("there")});
  EXPECT_EQ(TextOf(form->GetObj("Title")), "<NoKey>Test.Title") << "the key is <tag>.<name>, not the authored text";
}

struct JumpCase {
  int start, end;
  float time;
  // The first value is the one shown as soon as the routine starts, already one step on from the
  // start. From 0 to 600 in one second the step is 10, which makes 60 steps, so the list begins at
  // 10 and not at 0.
  std::vector<int> firstShown;  // values of the first frames
};

TEST_F(FormTest, JumpNumberStepsFromTheFirstFrameAndAlwaysEndsOnTheTarget) {
  const std::vector<JumpCase> cases = {
      {100, 100, 1.0f, {100, 100, 100}},
      {1000, 1003, 1.0f, {1000, 1000, 1000}},  // step truncates to 0
      {0, 600, 1.0f, {10, 20, 30}},
      {600, 0, 1.0f, {590, 580, 570}},
      {5, 9, 0.0f, {9}},  // no time: the target at once
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.end));
    TestGuiForm* form = Open("A");
    ASSERT_NE(form, nullptr);
    GameObject* count = form->GetObj("Count");
    std::vector<std::string> shown;
    // The routine runs on the form itself, so each case opens its own form and closes it at the
    // end, before the next case opens the same asset.
    form->StartRoutine(form->JumpNumber("Count", c.start, c.end, c.time));
    shown.push_back(TextOf(count));  // the first step runs at once
    // One frame is stepped per further value, so the zero-time case with its single value checks
    // the text before any frame has passed.
    while (shown.size() < c.firstShown.size()) {
      Frames(1);
      shown.push_back(TextOf(count));
    }
    for (size_t i = 0; i < c.firstShown.size(); ++i)
      EXPECT_EQ(shown[i], std::to_string(c.firstShown[i]) + " coins") << "step " << i;
    // Eighty frames outlast the 60 steps of a one-second jump. The case from 1000 to 1003 has a
    // step of 0 and would never arrive by adding steps, so this wait also shows that the end sets
    // the target outright.
    Frames(80);
    EXPECT_EQ(TextOf(count), std::to_string(c.end) + " coins");
    ui->CloseUIForm(form);
    Frames(1);
  }
}

TEST_F(FormTest, SortOrdersFollowTheGroupAndThePlaceInIt) {
  Write(FormAsset("Z"), Layout("Z", 5, 7));
  ASSERT_NE(Open("A", "Deep"), nullptr);
  ASSERT_NE(Open("B", "Deep"), nullptr);
  // Opened last of three in the group, so it has the highest place. Its depth is 20000 for the
  // group, 300 for the third place and 5 from its layout, which makes 20305.
  TestGuiForm* top = Open("Z", "Deep");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->OriginalDepth(), 5);
  EXPECT_EQ(top->Depth(), 20305);
  // A nested canvas moves by the same amount as the root and keeps its distance from it: 20000 +
  // 300 + 7.
  EXPECT_EQ(top->GetObj("Label")->Parent()->GetComponent<engine::Canvas>()->SortingOrder(), 20307);
  // The group object sorts at its depth.
  auto* helper = dynamic_cast<Quellar::UGuiGroupHelper*>(ui->GetUIGroup("Deep")->Helper());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->CachedCanvas()->SortingOrder(), 20000);
  // Changing the group's depth must also move forms that are already open. The group part becomes
  // 30000 while the 300 and the 5 stay, giving 30305.
  ui->SetUIGroupDepth("Deep", 3);
  EXPECT_EQ(helper->CachedCanvas()->SortingOrder(), 30000);
  EXPECT_EQ(top->Depth(), 30305);
}

TEST_F(FormTest, CloseAtOnceOrAfterTheClosingClip) {
  TestGuiForm* form = Open("A");
  ASSERT_NE(form, nullptr);
  // The serial id is taken before closing so that the checks afterwards need not touch the form
  // pointer.
  int id = form->SerialId();
  form->Close(true);
  EXPECT_FALSE(ui->HasUIForm(id)) << "closed in the same frame";

  form = Open("A");
  id = form->SerialId();
  form->Close(false);
  EXPECT_EQ(form->GetGameObject()->GetComponent<engine::Animator>()->CurrentState(), "FormOut");
  // Eighteen frames at 60 per second are 0.3 s, the length of the FormOut clip, so the second
  // close comes just as the first wait runs out.
  world->StepFrames(18, 1.0 / 60.0);  // 0.3 s
  form->Close(false);                 // starts the wait again
  // By now 0.6 s have passed since the first close. If that wait had not been replaced, the form
  // would already be gone.
  world->StepFrames(18, 1.0 / 60.0);
  EXPECT_TRUE(ui->HasUIForm(id)) << "0.3 s after the second close";
  // Twelve more frames, 0.2 s, leave room for the close to happen without tying the test to an
  // exact frame.
  world->StepFrames(12, 1.0 / 60.0);
  EXPECT_FALSE(ui->HasUIForm(id));
}

TEST_F(FormTest, WaitCloseRunsTheActionOrClosesAtOnce) {
  TestGuiForm* form = Open("A");
  ASSERT_NE(form, nullptr);
  int runs = 0;
  int id = form->SerialId();
  // With a wait of zero the form closes inside the call and the action is dropped. The 90 frames
  // below show that it does not run late either.
  form->WaitClose(0.0f, [&] { ++runs; });
  EXPECT_FALSE(ui->HasUIForm(id));
  Frames(90);
  EXPECT_EQ(runs, 0) << "no wait: closed, the action never runs";

  form = Open("A");
  id = form->SerialId();
  form->WaitClose(1.0f, [&] { ++runs; });
  // 54 frames are 0.9 s, just short of the wait; the next ten bring it to about 1.07 s, enough for
  // exactly one run.
  world->StepFrames(54, 1.0 / 60.0);
  EXPECT_EQ(runs, 0);
  world->StepFrames(10, 1.0 / 60.0);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(ui->HasUIForm(id)) << "the action decides whether to close";
}

TEST_F(FormTest, LayoutMessagesReachTheFormAndBadArgumentsAreNamed) {
  TestGuiForm* form = Open("A");
  ASSERT_NE(form, nullptr);
  // A button's call without a target goes up from the widget until someone handles it: the form.
  engine::PersistentCalls calls;
  // The three strings are target, method and argument. With no target named, the call starts at
  // the widget it is invoked on.
  calls.Add({"", "Ping", ""});
  calls.Invoke(form->GetObj("Title"));
  EXPECT_EQ(form->pings, 1);
  // The argument must be read as a whole number before any form can be opened, so a word makes the
  // handler fail, and Guard reports that as false.
  EXPECT_FALSE(engine::World::Guard("button", [&] { form->ReceiveMessage("OpenUIForm", "ten"); }));
  EXPECT_TRUE(Logged("'OpenUIForm' needs a whole number, not 'ten'."));
}

// Every switch message (a form's close, the garage's and settings' toggles, the upgrade cards) reads
// its argument alike.
TEST(LayoutArguments, ASwitchIsOnForTrueInEitherCaseOrOne) {
  const struct {
    const char* argument;
    bool on;
  } cases[] = {{"True", true}, {"true", true}, {"1", true},  {"False", false}, {"false", false},
               {"0", false},   {"", false},    {"TRUE", false}, {" True", false}};
  for (const auto& c : cases) EXPECT_EQ(Quellar::ParseBoolArgument(c.argument), c.on) << "'" << c.argument << "'";
}

TEST_F(FormTest, NullMainFontIsRefusedAndTheOldOneKept) {
  auto font = std::make_shared<framework::Asset>("Assets/GameMain/Fonts/Test.ttf", "", framework::AssetType::Binary, "");
  Quellar::UGuiForm::SetMainFont(font);
  // A null font is logged and leaves the current one in place, so a form opened later still has a
  // font to draw with.
  Quellar::UGuiForm::SetMainFont(nullptr);
  EXPECT_TRUE(Logged("Main font is invalid."));
  EXPECT_EQ(Quellar::UGuiForm::MainFont(), font);
  // New forms draw their texts in it.
  TestGuiForm* form = Open("A");
  EXPECT_EQ(form->GetObj("Title")->GetComponent<engine::Text>()->Font(), "Assets/GameMain/Fonts/Test.ttf");
  // The main font is static and outlives this test. Null would be refused, so another asset is set
  // to keep the test font from reaching later tests.
  Quellar::UGuiForm::SetMainFont(std::make_shared<framework::Asset>("", "", framework::AssetType::Binary, ""));
}

// ------------------------------------------------------------------ routines of the form helpers

struct FadeCase {
  // The from and to values serve as opacity and, for from, also as the starting scale on all three
  // axes.
  float from, to, duration;
  double frame;
  // The range allows one frame of rounding: 0.3 s at 30 frames per second is 9 steps, or 10 if the
  // last one falls just short.
  int minFrames, maxFrames;
};

TEST_F(FormTest, FadeScaleAndSliderRoutinesEndExactlyOnTheTarget) {
  const std::vector<FadeCase> cases = {
      {1.0f, 0.0f, 0.3f, 1.0 / 30.0, 9, 10},
      {0.2f, 0.9f, 0.5f, 1.0 / 60.0, 30, 31},
      {0.7f, 0.1f, 0.0f, 1.0 / 60.0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    GameObject* g = world->CreateObject("Faded");
    auto* group = g->AddComponent<engine::CanvasGroup>();
    group->SetAlpha(c.from);
    g->GetTransform().SetLocalScale({c.from, c.from, c.from});
    auto* host = g->AddComponent<Quellar::UIHelper>();
    world->StepFrames(1, c.frame);  // the first step takes the length of the frame before it
    host->StartRoutine(Quellar::UIExtension::FadeToAlpha(group, c.to, c.duration));
    int frames = 1;  // the step at the start
    // The comparison is exact, so the loop ends only when the routine sets the target itself. The
    // cap of 100 turns a routine that never lands into a failed maxFrames check instead of a hang.
    while (group->Alpha() != c.to && frames < 100) {
      world->StepFrames(1, c.frame);
      ++frames;
    }
    // The fade must be stopped before the opacity is set to 0.5 below, or it could still write to
    // the group and spoil the check on scaling.
    host->StopAllRoutines();
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_FLOAT_EQ(group->Alpha(), c.to);

    group->SetAlpha(0.5f);
    host->StartRoutine(Quellar::UIExtension::SclaeTo(group, 2.0f, c.duration));
    // Forty frames last at least 0.67 s, longer than the longest duration of 0.5 s.
    world->StepFrames(40, c.frame);
    EXPECT_EQ(g->GetTransform().LocalScale(), engine::Vector3(2.0f, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(group->Alpha(), 0.5f) << "scaling leaves the opacity alone";
    world->Destroy(g);
    Frames(1);
  }

  GameObject* s = world->CreateObject("Slider");
  auto* slider = s->AddComponent<Quellar::Slider>();
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // 0.1 s at 60 frames per second is six steps, hence at least six notifications. The sorted check
  // shows that the value rises without overshooting and coming back.
  slider->StartRoutine(Quellar::UIExtension::SmoothValue(slider, 0.8f, 0.1f));
  world->StepFrames(10, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(slider->Value(), 0.8f);
  EXPECT_GE(seen.size(), 6u) << "notified on every step";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST_F(FormTest, UIHelperRaisesFrameEventsFromClipsWithItselfAsSender) {
  std::vector<std::pair<engine::Component*, std::string>> seen;
  events->Subscribe(Quellar::AnimationFrameEvnetArgs::EventId, [&](engine::Component* sender, const framework::GameEventArgs& e) {
    // The cast is valid because the subscription is for this event's id. The name is stored as a
    // string of its own for the checks after the frames.
    seen.emplace_back(sender, static_cast<const Quellar::AnimationFrameEvnetArgs&>(e).eventName());
  });
  GameObject* sign = world->CreateObject("Sign");
  auto* helper = sign->AddComponent<Quellar::UIHelper>();
  auto* animator = sign->AddComponent<engine::Animator>();
  // The event sits at the very end of the clip, so it must fire even as playback finishes. The
  // function name has to match the helper's spelling exactly.
  nlohmann::json clip = {{"length", 0.5}, {"events", {{{"time", 0.5}, {"function", "AnimationFrameEvnet"}, {"argument", "Jieshu"}}}}};
  animator->Deserialize({{"states", {{{"name", "Show"}, {"clip", clip}}}}});
  animator->Play("Show");
  // Twenty frames are 0.33 s, before the mark at 0.5 s; twenty more reach 0.67 s, and the event
  // must have come exactly once.
  world->StepFrames(20, 1.0 / 60.0);
  EXPECT_TRUE(seen.empty()) << "not before the marked frame";
  world->StepFrames(20, 1.0 / 60.0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, helper);
  EXPECT_EQ(seen[0].second, "Jieshu");
}

TEST_F(FormTest, CommonButtonDimsOnHoverAndPressForThePrimaryPointerOnly) {
  GameObject* g = world->CreateObject("Button");
  auto* button = g->AddComponent<Quellar::CommonButton>();
  int clicks = 0, hovers = 0;
  button->m_OnClick.AddListener([&] { ++clicks; });
  button->m_OnHover.AddListener([&] { ++hovers; });
  engine::PointerEventData primary, other;
  // A pointer with id 1 is not the primary one, so its press must neither click nor dim the
  // button.
  other.pointerId = 1;
  button->OnPointerDown(other);
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(button->GetCanvasGroup()->Alpha(), 1.0f);
  button->OnPointerEnter(primary);
  // Hovering fades the opacity over time, so frames are stepped before the check. Press and
  // release set it at once and are checked without any.
  world->StepFrames(30, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(button->GetCanvasGroup()->Alpha(), Quellar::CommonButton::OnHoverAlpha);
  button->OnPointerDown(primary);
  EXPECT_FLOAT_EQ(button->GetCanvasGroup()->Alpha(), Quellar::CommonButton::OnClickAlpha);
  button->OnPointerUp(primary);
  // Released while still over the button, the pointer leaves it at the hover opacity; only leaving
  // brings it back to 1.
  EXPECT_FLOAT_EQ(button->GetCanvasGroup()->Alpha(), Quellar::CommonButton::OnHoverAlpha);
  button->OnPointerExit(primary);
  world->StepFrames(30, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(button->GetCanvasGroup()->Alpha(), 1.0f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(hovers, 1);
}

}  // namespace
