/*
 * Checks the behaviour of single widgets: toggles and their group, buttons, images, text and the
 * fitter that sizes text. Widgets are built with the shared fixture and driven either by injected
 * input and frames or by direct calls. Results are read from component state or from logs filled
 * by listeners and message handlers. The rich text test needs no world and calls the parser
 * directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_test_helpers.h"

using namespace engine;
using uitest::UIFixture;

namespace {
// Receives messages the way a form does (persistent calls of layouts).
struct Handler : Component {
  std::vector<std::string> got;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override {
    // Searching from position 0 makes this a prefix test. Any other name is refused with false and
    // not logged, which is how the "Nobody" call below ends without a trace.
    if (method.rfind("On", 0) != 0) return false;
    got.push_back(method + "(" + argument + ")");
    return true;
  }
};
}  // namespace

TEST_F(UIFixture, ToggleGroupKeepsOneOnAndNotifiesOffBeforeOn) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* row = MakeWidget(canvas, "Xuanze", {0, 0}, {500, 100}, false);
  auto* group = row->AddComponent<ToggleGroup>();
  std::vector<std::string> log;
  std::vector<Toggle*> toggles;
  for (int i = 1; i <= 3; ++i) {
    // The toggles sit at x offsets -100, 0 and 100 from the middle, so the third covers 420 to 500
    // in canvas units.
    GameObject* t = MakeWidget(row, std::to_string(i), {-200.0f + 100.0f * static_cast<float>(i), 0}, {80, 80});
    // The mark has an image of its own over the middle of the toggle, so a tap there while it is
    // shown must still reach the toggle on its parent.
    GameObject* mark = MakeWidget(t, "Checkmark", {0, 0}, {40, 40});
    auto* toggle = t->AddComponent<Toggle>();
    toggle->SetGraphicObject(mark);
    toggle->SetGroup(group);
    // The index is captured by value because the loop variable is gone by the time the listener
    // runs.
    toggle->onValueChanged.AddListener([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(toggle);
  }
  toggles[0]->SetIsOn(true);
  toggles[2]->SetIsOn(true);
  // Switching 3 on first switches 1 off, and listeners hear of the loss before the gain.
  EXPECT_EQ(log, (std::vector<std::string>{"1+", "1-", "3+"}));
  EXPECT_EQ(group->ActiveToggle(), toggles[2]);
  EXPECT_FALSE(toggles[0]->GraphicObject()->ActiveSelf());
  EXPECT_TRUE(toggles[2]->GraphicObject()->ActiveSelf());

  // Clicking the one that is on does not switch it off unless the group allows it.
  log.clear();
  // 460 is the middle of the third toggle: 360 + 100.
  Input::InjectTap(At(460, 640));
  Frames(3);
  EXPECT_TRUE(toggles[2]->IsOn());
  EXPECT_TRUE(log.empty());
  group->SetAllowSwitchOff(true);
  Input::InjectTap(At(460, 640));
  Frames(3);
  // With switching off allowed the same tap now leaves the group with none on.
  EXPECT_FALSE(toggles[2]->IsOn());
  EXPECT_FALSE(group->AnyTogglesOn());
  toggles[1]->SetIsOnWithoutNotify(true);
  // Only the tap's "3-" is there; the silent change to toggle 2 adds no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"3-"}));
}

TEST_F(UIFixture, PersistentCallsReachTheNearestHandlerUpwardsOrANamedTarget) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* form = MakeWidget(canvas, "BuyForm", {0, 0}, {0, 0}, false, {0, 0}, {1, 1});
  auto* formHandler = form->AddComponent<Handler>();
  GameObject* other = MakeWidget(canvas, "Other", {0, 0}, {10, 10}, false);
  auto* otherHandler = other->AddComponent<Handler>();
  GameObject* bo = MakeWidget(form, "Buy", {0, 0}, {100, 100});
  auto* button = bo->AddComponent<Button>();
  // The first call names no target and climbs from the button to the form. The second goes to
  // "Other", which is no ancestor of the button. The third is refused by the form's handler.
  button->onClick.persistentCalls.Deserialize(nlohmann::json::parse(
      R"([{"method": "OnBuyCar"}, {"target": "Other", "method": "OnPing", "argument": "7"}, {"method": "Nobody"}])"));
  GameObject* to = MakeWidget(form, "Toggle", {0, 200}, {100, 100});
  auto* toggle = to->AddComponent<Toggle>();
  // Target and argument are left empty, so the toggle's new value is passed and arrives as "True".
  toggle->onValueChanged.persistentCalls.Add({{}, "OnToggleChange", {}});

  // Runs the button's action directly, so neither pointer input nor frames are needed here.
  button->Press();
  toggle->SetIsOn(true);
  EXPECT_EQ(formHandler->got, (std::vector<std::string>{"OnBuyCar()", "OnToggleChange(True)"}));
  EXPECT_EQ(otherHandler->got, (std::vector<std::string>{"OnPing(7)"}));
}

TEST_F(UIFixture, ButtonTintFollowsItsState) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* bo = MakeWidget(canvas, "B", {0, 0}, {200, 200});
  auto* button = bo->AddComponent<Button>();
  auto* image = bo->GetComponent<Image>();
  // There is no release yet, which holds the button in its pressed state for the checks.
  Input::InjectPress(At(360, 640));
  Frames(1);
  EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
  EXPECT_EQ(image->StateTint(), button->Colors().pressedColor);
  Input::InjectRelease(At(360, 640));
  Frames(1);
  EXPECT_EQ(image->StateTint(), button->Colors().normalColor);
  button->SetInteractable(false);
  // No frame is stepped after disabling: the tint must change at once, and it multiplies the
  // image's own colour instead of replacing it.
  EXPECT_EQ(image->DrawColor(), image->Color() * button->Colors().disabledColor);
}

TEST(RichText, TagsBecomeStyledRunsAndBrokenTagsStayText) {
  struct Case {
    const char* text;
    std::vector<std::string> runs;  // text of each run, "*" prefix for bold
  };
  const Case cases[] = {
      {"plain", {"plain"}},
      {"a <b>bold</b> word", {"a ", "*bold", " word"}},
      {"<b>open only", {"<b>open only"}},
      {"close only</b>", {"close only</b>"}},
      {"<b>x<i>y</b>z</i>", {"<b>x", "y</b>z"}},  // crossed tags: only the pair that nests is a tag
      {"<u>unknown</u>", {"<u>unknown</u>"}},
      {"3 < 4 > 2", {"3 < 4 > 2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // The marker makes boldness part of the compared string, so one comparison covers both the
    // split and the style.
    for (const TextRun& r : ParseRichText(c.text)) got.push_back((r.bold ? "*" : "") + r.text);
    EXPECT_EQ(got, c.runs) << c.text;
  }
  auto runs = ParseRichText("<color=#ff0000>red</color> <size=40>big</size>");
  // The space between the two tags is a run of its own, so "big" is at index 2. The assert guards
  // the indexing below.
  ASSERT_EQ(runs.size(), 3u);
  ASSERT_TRUE(runs[0].color.has_value());
  // ff becomes 1, 00 becomes 0, and alpha is 1 when the tag gives none.
  EXPECT_EQ(*runs[0].color, Vector4(1, 0, 0, 1));
  EXPECT_EQ(runs[2].size, 40);
}

TEST_F(UIFixture, FilledImageHitsOnlyItsFilledPartAndTextMeasuresWithoutFonts) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* bar = MakeWidget(canvas, "Bar", {0, 0}, {400, 50});
  auto* image = bar->GetComponent<Image>();
  image->SetType(Image::Type::Filled);
  image->SetFillMethod(Image::FillMethod::Horizontal);
  image->SetFillAmount(0.25f);
  // A quarter of 400 is 100 units, from x = -200 to -100. So -150 hits the filled part, and 50
  // misses although it is inside the full rectangle.
  Rect filled = image->FilledRect({-200, -25, 400, 50});
  EXPECT_NEAR(filled.width, 100.0f, 1e-4f);
  EXPECT_TRUE(image->HitTest({-150, 0}, {-200, -25, 400, 50}));
  EXPECT_FALSE(image->HitTest({50, 0}, {-200, -25, 400, 50}));
  // Amounts above 1 are clamped when set.
  image->SetFillAmount(3.0f);
  EXPECT_FLOAT_EQ(image->FillAmount(), 1.0f);

  GameObject* to = MakeWidget(canvas, "T", {0, 0}, {100, 20}, false);
  auto* text = to->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("one two three four");
  float oneLine = text->Measure(0).y;
  // More than 2.5 line heights can only be reached with at least three lines.
  EXPECT_GT(text->PreferredHeight(), oneLine * 2.5f) << "wraps at the 100 unit width";
  auto* fitter = to->AddComponent<ContentSizeFitter>();
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  // Called directly, so the new height is there without stepping a frame.
  fitter->SetLayoutVertical();
  EXPECT_NEAR(to->GetComponent<RectTransform>()->Size().y, text->PreferredHeight(), 1e-3f);
}

TEST_F(UIFixture, ContentSizeFitterFollowsEverythingItsTextIsMeasuredFrom) {
  GameObject* canvas = MakeCanvas("Canvas");
  GameObject* panel = MakeWidget(canvas, "Panel", {0, 0}, {200, 400}, false);
  // Stretched over the panel's width: its wrap width follows the panel.
  GameObject* to = MakeWidget(panel, "T", {0, 0}, {0, 20}, false, {0, 0.5f}, {1, 0.5f});
  // T has no width of its own: it is 200 wide now and becomes 90 when the panel is narrowed.
  auto* text = to->AddComponent<Text>();
  text->SetFontSize(20);
  text->SetText("one two three four");
  auto* fitter = to->AddComponent<ContentSizeFitter>();
  fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  GameObject* wide = MakeWidget(canvas, "W", {0, 0}, {10, 10}, false);
  auto* wideText = wide->AddComponent<Text>();
  wideText->SetText("one line");
  // Only the width is fitted here, so the loop compares just x for this one.
  wide->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  // Both ways: the height wraps at the width the fitter has just given it.
  GameObject* both = MakeWidget(panel, "B", {0, 0}, {10, 10}, false);
  auto* bothText = both->AddComponent<Text>();
  bothText->SetText("two words");
  auto* bothFitter = both->AddComponent<ContentSizeFitter>();
  bothFitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
  bothFitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
  auto* rt = to->GetComponent<RectTransform>();
  auto* wideRt = wide->GetComponent<RectTransform>();
  auto* bothRt = both->GetComponent<RectTransform>();

  struct Case {
    const char* label;
    std::function<void()> change;
  };
  // The cases run in order and build on each other: "wrapping again" undoes the one before it, and
  // later cases keep the font size of 30. Reordering them changes what each one tests.
  const Case cases[] = {
      {"longer text", [&] { text->SetText("one two three four five six seven eight nine"); }},
      {"bigger font", [&] { text->SetFontSize(30); }},
      {"line spacing", [&] { text->SetLineSpacing(1.5f); }},
      {"no wrapping", [&] { text->SetHorizontalOverflow(HorizontalWrapMode::Overflow); }},
      {"wrapping again", [&] { text->SetHorizontalOverflow(HorizontalWrapMode::Wrap); }},
      {"narrower parent", [&] { panel->GetComponent<RectTransform>()->SetSizeDelta({90, 400}); }},
      {"tags read as text", [&] {
         text->SetText("<b>one two</b>");
         // The tags now count as visible characters, so the measure changes while the string stays
         // the same.
         text->SetSupportRichText(false);
       }},
      {"loaded again", [&] { text->Deserialize(nlohmann::json{{"text", "a\nb\nc"}}); }},
      {"size set by hand", [&] { rt->SetSizeDelta({0, 5}); }},
      {"wider text", [&] {
         wideText->SetText("a much longer line of text");
         // The line break changes the height along with the width, so both fitted axes have to
         // follow.
         bothText->SetText("three words now\nand two lines");
       }},
      {"a renderer's measure",
       [&] { Text::SetMeasureFunction([](const Text& t, float) { return Vector2(t.GetText().size(), 7.0f); }); }},
  };
  // Lets the fitters settle first, so each case below tests a change and not the first layout.
  Frames(1);
  for (const Case& c : cases) {
    c.change();
    // A single frame has to be enough for the fitters to notice the change and resize.
    Frames(1);
    EXPECT_FLOAT_EQ(rt->Size().y, text->PreferredHeight()) << c.label;
    EXPECT_FLOAT_EQ(wideRt->Size().x, wideText->PreferredWidth()) << c.label;
    EXPECT_EQ(bothRt->Size(), Vector2(bothText->PreferredWidth(), bothText->PreferredHeight())) << c.label;
  }
  // Nothing changed: the texts are not measured again.
  int measured = 0;
  // The measure function is shared by all texts and refers to the local counter, so it must be
  // removed before this test returns.
  Text::SetMeasureFunction([&](const Text&, float) {
    ++measured;
    return Vector2(3.0f, 4.0f);
  });
  // Swapping the function counts as a change in itself, so this frame measures again and the
  // height becomes 4.
  Frames(1);
  EXPECT_EQ(rt->Size().y, 4.0f);
  // Drops the calls caused by the swap, leaving only those of the idle frames to be counted.
  measured = 0;
  Frames(3);
  EXPECT_EQ(measured, 0);
  // Without this, texts in later tests would call a lambda whose counter no longer exists. The
  // checks above are expectations, not asserts, so a failure still gets here.
  Text::SetMeasureFunction({});
}
