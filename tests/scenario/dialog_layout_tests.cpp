// What the player can see of the shipped layouts: markers and highlights that are not drawn under other
// widgets, figures on a ground they can be read on, and bars that keep their round ends when full.
#include "tests/scenario/dialog_scenario.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/screen.h"
#include "engine/render/texture.h"
#include "engine/ui/toggle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_collector.h"
#include "framework/datatable/data_table_component.h"
#include "game/data/data_rows.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/dialogs/guide_dialog_from.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {

class Layout : public DialogScenario {
 protected:
  static engine::Rect RectOf(const engine::GameObject& o) {
    auto* rt = o.GetComponent<engine::RectTransform>();
    return rt ? rt->CanvasRect() : engine::Rect{};
  }
  static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
  }
  static bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.xMax() <= outer.xMax() && inner.yMax() <= outer.yMax();
  }
  /// Index of the object's graphic in this frame's drawing order; -1 when it draws nothing.
  int DrawIndex(const engine::GameObject* o) {
    auto ui = engine::CollectUI(s.World());
    for (size_t i = 0; i < ui.size(); ++i)
      if (ui[i].object == o) return static_cast<int>(i);
    return -1;
  }
  /// The graphics drawn after `o` whose rectangles overlap its own (its children excepted).
  std::vector<std::string> DrawnOver(const engine::GameObject* o) {
    auto ui = engine::CollectUI(s.World());
    std::vector<std::string> out;
    const int at = DrawIndex(o);
    for (size_t i = at + 1; at >= 0 && i < ui.size(); ++i) {
      const engine::GameObject* other = ui[i].object;
      if (other->Parent() == o || ui[i].groupAlpha * ui[i].graphic->DrawColor().a < 0.05f) continue;
      if (Overlap(RectOf(*other), RectOf(*o))) out.push_back(other->Name());
    }
    return out;
  }
  static engine::GameObject* In(const UGuiForm& form, const std::string& path) {
    engine::GameObject* o = form.GetGameObject();
    size_t start = 0;
    while (o && start <= path.size()) {
      size_t slash = path.find('/', start);
      std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      o = o->FindDescendant(part);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return o;
  }
  /// Every horizontally or vertically filled image of a form: its sprite must have the proportions of
  /// its rectangle, because a filled image is cropped, never sliced (a stretched pill tapers to points).
  static void ExpectFillSpritesKeepTheirShape(const UGuiForm& form) {
    for (auto* image : form.GetGameObject()->GetComponentsInChildren<engine::Image>(true)) {
      if (image->GetType() != engine::Image::Type::Filled || image->Sprite().empty()) continue;
      if (image->GetFillMethod() != engine::Image::FillMethod::Horizontal &&
          image->GetFillMethod() != engine::Image::FillMethod::Vertical)
        continue;
      auto texture = engine::Texture::Get(image->Sprite());
      ASSERT_TRUE(texture);
      const engine::Vector2 size = image->GetGameObject()->GetComponent<engine::RectTransform>()->Size();
      const float shown = size.x / size.y, drawn = static_cast<float>(texture->Width()) / texture->Height();
      EXPECT_NEAR(shown / drawn, 1.0f, 0.15f) << image->GetGameObject()->Name() << " " << size.x << "x" << size.y
                                              << " filled with " << image->Sprite();
    }
  }
  /// Contrast ratio of two colours (1 .. 21) from their relative luminance.
  static float Contrast(engine::Vector4 a, engine::Vector4 b) {
    auto lum = [](engine::Vector4 c) {
      auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
      return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
    };
    float la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
  }
};

}  // namespace

TEST_F(Layout, TheMainFormsFlagAndUpgradeLinesShow) {
  auto* menu = Find<UGuiForm>(100);
  ASSERT_NE(menu, nullptr);
  if (auto* guide = Find<UGuiForm>(106)) UIExtension::CloseUIForm(GameEntry::UI(), guide);
  s.Advance(1.0);  // the form's own entrance has ended

  // The best-distance flag moves along the bar by its local x, from -W/2 (0 m) to +W/2 (the target):
  // wherever it stands it keeps off the best-distance text and the coin counter's icon.
  engine::GameObject* flag = menu->GetObj("FurtheseS");
  const float width = menu->GetObj("Progress2")->GetComponent<engine::RectTransform>()->Size().x;
  for (float at : {0.0f, 0.5f, 1.0f}) {
    engine::Vector3 p = flag->GetTransform().LocalPosition();
    flag->GetTransform().SetLocalPosition({at * width - width / 2, p.y, p.z});
    for (const char* other : {"FurthessText", "MoneyPanelIcon", "Money"}) {
      EXPECT_FALSE(Overlap(RectOf(*flag), RectOf(*Widget(*menu, other)))) << "the flag at " << at << " covers " << other;
    }
  }

  // The highlight line of the last pressed upgrade is not drawn under the cards.
  Widget(*menu, "StrengthCard")->GetComponent<engine::Toggle>()->SetIsOn(true);
  s.Frames(2);
  for (const char* line : {"StrengthLine", "SpeedLine", "BounceLine", "TimeLine"}) {
    std::vector<std::string> over = DrawnOver(menu->GetObj(line));
    EXPECT_TRUE(over.empty()) << line << " lies under " << (over.empty() ? "" : over.front());
  }
  EXPECT_FLOAT_EQ(menu->GetObj("StrengthLine")->GetComponent<engine::Image>()->Color().a, 1.0f);
  ExpectFillSpritesKeepTheirShape(*menu);

  // On every portrait screen the lines show whole, clear of the bottom edge (a phone's rounded corners
  // and gesture bar take its last pixels), and the cards above them keep off the start tip at its
  // largest pulse and off the buttons beside it.
  constexpr float kEdgeMargin = 20.0f;  // canvas units
  engine::GameObject* tip = menu->GetObj("StartTip");
  const float tipScale = 1.1f;
  engine::Rect tipRect = RectOf(*tip);
  tipRect = {tipRect.x - tipRect.width * (tipScale - 1) / 2, tipRect.y - tipRect.height * (tipScale - 1) / 2,
             tipRect.width * tipScale, tipRect.height * tipScale};
  for (const char* card : {"StrengthCard", "SpeedCard", "BounceCard", "TimeCard"}) {
    const engine::Rect c = RectOf(*Widget(*menu, card));
    EXPECT_FALSE(Overlap(c, tipRect)) << card << " under the pulsing start tip";
    for (const char* other : {"CarButton", "ShopButton", "ChallengeButton", "SettingButton"})
      EXPECT_FALSE(Overlap(c, RectOf(*Widget(*menu, other)))) << card << " over " << other;
  }
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  for (auto [sw, sh] : {std::pair{720, 1280}, std::pair{1080, 2340}, std::pair{768, 1024}, std::pair{1080, 1920},
                        std::pair{360, 780}}) {
    SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
    engine::Screen::SetSize(sw, sh);
    s.Frames(2);
    const engine::Rect area = engine::Screen::GameArea();
    const float scale = area.width / 720.0f;
    for (const char* line : {"StrengthLine", "SpeedLine", "BounceLine", "TimeLine"}) {
      const engine::Rect r = menu->GetObj(line)->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_TRUE(Inside(r, area)) << line;
      // Screen rectangles count y down from the top: the line's lowest pixel is its yMax.
      EXPECT_GE(area.yMax() - r.yMax(), kEdgeMargin * scale) << line << " hugs the bottom edge";
    }
  }
  engine::Screen::SetSize(w, h);
  s.Frames(2);
}

TEST_F(Layout, TheGuideBubblesLeaveTheMainFormsWordsAndButtonsFree) {
  // Guide 1 on a fresh save's ready screen, in the day and with the evening banner up (a first launch
  // after 19:00); guide 2 at the first landing, where the perfect start's banners show too. Each on
  // the common portrait screens.
  struct Case {
    int guide;
    bool evening;
    std::vector<const char*> keepFree;
  } cases[] = {
      {1, false, {"TitleText", "CarButton", "ShopButton", "SettingButton", "StartTip", "Progress2"}},
      {1, true, {"TitleText", "Huodong", "CarButton", "ShopButton", "SettingButton", "StartTip", "Progress2"}},
      {2, false, {"BoostText", "Perfect", "CurrentText", "OilPanel"}},
  };
  auto* menu = Find<UGuiForm>(100);
  ASSERT_NE(menu, nullptr);
  GuideDialogFrom* first = nullptr;
  ASSERT_TRUE(s.RunUntil([&] { return (first = Find<GuideDialogFrom>(106)) != nullptr; }, 3.0));
  ASSERT_EQ(first->GuideIndex(), 1) << "a fresh save starts with the first guide";
  const int w = engine::Screen::Width(), h = engine::Screen::Height();
  for (const Case& c : cases) {
    SCOPED_TRACE("guide " + std::to_string(c.guide) + (c.evening ? " in the evening" : ""));
    GuideDialogFrom* guide = first ? first : Open<GuideDialogFrom>(106, std::any(c.guide));
    first = nullptr;
    ASSERT_NE(guide, nullptr);
    menu->GetObj("Huodong")->SetActive(c.evening);
    s.Advance(1.0);
    engine::GameObject* bubble = In(*guide, "Guide" + std::to_string(c.guide) + "/Bubble");
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->ActiveInHierarchy());
    for (auto [sw, sh] : {std::pair{720, 1280}, std::pair{1080, 1920}, std::pair{1080, 2400},
                          std::pair{1170, 2532}, std::pair{750, 1334}}) {
      SCOPED_TRACE(std::to_string(sw) + "x" + std::to_string(sh));
      engine::Screen::SetSize(sw, sh);
      s.Frames(2);
      const engine::Rect b = bubble->GetComponent<engine::RectTransform>()->ScreenRect();
      EXPECT_TRUE(Inside(b, engine::Screen::GameArea()));
      for (const char* other : c.keepFree) {
        engine::GameObject* o = Widget(*menu, other);
        ASSERT_NE(o, nullptr) << other;
        EXPECT_FALSE(Overlap(b, o->GetComponent<engine::RectTransform>()->ScreenRect())) << "the bubble covers " << other;
      }
    }
    engine::Screen::SetSize(w, h);
    UIExtension::CloseUIForm(GameEntry::UI(), guide);
    s.Advance(0.5);
  }
}

TEST_F(Layout, HighlightsAndFiguresOfTheDialogsCanBeSeen) {
  if (auto* guide = Find<UGuiForm>(106)) UIExtension::CloseUIForm(GameEntry::UI(), guide);

  // Daily login: today's highlight is drawn over its slot.
  auto* login = Open<UGuiForm>(105, std::any(3));
  ASSERT_NE(login, nullptr);
  s.Advance(1.0);
  engine::GameObject* glow = In(*login, "Day3/Glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->ActiveInHierarchy());
  EXPECT_GT(DrawIndex(glow), DrawIndex(In(*login, "Day3/Bg"))) << "today's glow is under its slot";
  login->Close(true);
  s.Frames(2);

  // Reward: the amount reads on the cream card.
  auto* reward = Open<UGuiForm>(101, GetMoneyDialogParams{1, 100});
  ASSERT_NE(reward, nullptr);
  engine::GameObject* card = In(*reward, "Panel");
  auto* cardImage = card->GetComponent<engine::Image>();
  auto cardTexture = engine::Texture::Get(cardImage->Sprite());
  const engine::Vector4 cream = cardTexture->GetPixel(cardTexture->Width() / 2, cardTexture->Height() / 3) * cardImage->Color();
  const engine::Vector4 amount = reward->GetObj("GetMoney")->GetComponent<engine::Text>()->Color();
  EXPECT_GE(Contrast(amount, cream), 3.0f) << "the reward amount is hard to read on the card";
  reward->Close(true);
  s.Frames(2);

  // Garage level-up: the burst never lies between a level figure and the player.
  auto* garage = Open<UGuiForm>(103, std::any(true));
  ASSERT_NE(garage, nullptr);
  s.Advance(0.5);
  engine::GameObject* burst = In(*garage, "LevelUp/Burst");
  ASSERT_TRUE(burst->ActiveInHierarchy());
  const int burstAt = DrawIndex(burst);
  auto ui = engine::CollectUI(s.World());
  for (const char* name : {"LevelText", "LevelText2", "LevelUpTitle", "EngineSpeed", "Currency"}) {
    engine::GameObject* figure = In(*garage, std::string("LevelUp/") + name);
    if (!figure->ActiveInHierarchy() || !Overlap(RectOf(*figure), RectOf(*burst))) continue;
    const int figureAt = DrawIndex(figure);
    bool backed = false;  // an opaque ground drawn over the burst and under the figure
    for (int i = burstAt + 1; i < figureAt; ++i)
      if (ui[i].groupAlpha * ui[i].graphic->DrawColor().a >= 0.7f && Inside(RectOf(*figure), RectOf(*ui[i].object)))
        backed = true;
    EXPECT_TRUE(figureAt > burstAt && backed) << "the level-up burst covers " << name;
  }
  ExpectFillSpritesKeepTheirShape(*garage);
  garage->Close(true);
  s.Frames(2);

  // Unlock: nothing of the ready screen shows through the window over the model, the evening banner
  // included.
  auto* menu = Find<UGuiForm>(100);
  ASSERT_NE(menu, nullptr);
  menu->ShowObject("Huodong");
  auto* unlock = Open<UGuiForm>(104, std::any(GameEntry::DataTable()->GetDataTable<DRCar>()->GetDataRow(10004)));
  ASSERT_NE(unlock, nullptr);
  s.Advance(0.5);
  const engine::Rect window = RectOf(*In(*unlock, "Stage"));  // the clear inside of the frame
  for (const engine::UIElement& e : engine::CollectUI(s.World())) {
    if (e.groupAlpha * e.graphic->DrawColor().a < 0.05f) continue;
    bool ofMenu = false;
    for (const engine::GameObject* o = e.object; o; o = o->Parent()) ofMenu = ofMenu || o == menu->GetGameObject();
    EXPECT_FALSE(ofMenu && Overlap(RectOf(*e.object), window)) << e.object->Name() << " shows over the unlocked car";
  }
  unlock->Close(true);
  menu->HideObject("Huodong");
  s.Frames(2);

  auto* tasks = Open<UGuiForm>(109);
  ASSERT_NE(tasks, nullptr);
  ExpectFillSpritesKeepTheirShape(*tasks);
}
