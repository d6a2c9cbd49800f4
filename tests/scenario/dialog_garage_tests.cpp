// The garage on the real game: where it opens, buying with diamonds, unlocking by a video, the locked
// notices, pages and their models, the level-up, and what it gives back when it closes.
#include "tests/scenario/dialog_scenario.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/paged_view.h"
#include "engine/ui/toggle.h"
#include "framework/event/event_component.h"
#include "framework/datatable/data_table_component.h"
#include "game/data/data_rows.h"
#include "game/run/game_events.h"
#include "game/ui/buy_form.h"

using namespace Quellar;
using Quellar::testing::DialogScenario;

namespace {

class Garage : public DialogScenario {
 protected:
  BuyForm* OpenGarage(std::any userData = {}) {
    auto* g = Open<BuyForm>(103, std::move(userData));
    if (g) s.Frames(3);  // the shown car's model arrives
    return g;
  }
  void CloseGarage(BuyForm& g) {
    Press(g, "Back");
    ASSERT_TRUE(s.RunUntil([&] { return !IsOpen(103); }, 2.0));
  }
  static engine::PagedView& View(BuyForm& g) { return *g.GetObj("PagePreviews")->GetComponent<engine::PagedView>(); }
  static engine::Toggle& Position(BuyForm& g, int q) {
    return *g.GetObj("Xuanze")->FindChild(std::to_string(q))->GetComponent<engine::Toggle>();
  }
  void Choose(BuyForm& g, int q) {
    Position(g, q).SetIsOn(true);
    s.Frames(3);
  }
  static engine::GameObject* Model(BuyForm& g, int page, const std::string& name) {
    return View(g).GetPage(page)->FindChild("CarMod")->FindChild(name);
  }
  /// Which of the action widgets show, in the order Buy, Shipin, Zhuangbei, Zhuangbeihou, Weijiesuo.
  static std::string Action(BuyForm& g) {
    std::string out;
    for (const char* w : {"Buy", "Shipin", "Zhuangbei", "Zhuangbeihou", "Weijiesuo"})
      if (Shown(g, w)) out += std::string(out.empty() ? "" : "+") + w;
    return out;
  }
};

}  // namespace

TEST_F(Garage, OpensOnTheCarInUseAndGivesTheSceneBack) {
  int gameOvers = 0;
  GameEntry::Event()->Subscribe(GameOverEventArgs::EventId,
                                [&](engine::Component*, const framework::GameEventArgs&) { ++gameOvers; });
  struct Case {
    int car, page, position;
  } cases[] = {{10013, 3, 3}, {10015, 3, 5}, {10001, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.car);
    SetInt(S::CarId(c.car), 1);
    SetInt(S::UserCarId, c.car);
    Nodes().SetBool(S::CanShowCarUnlock, false);
    BuyForm* g = OpenGarage();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(View(*g).CurrentPage(), c.page);
    EXPECT_TRUE(Position(*g, c.position).IsOn());
    ASSERT_NE(g->NowCar(), nullptr);
    EXPECT_EQ(g->NowCar()->Id(), c.car);
    EXPECT_EQ(TextOf(*g, "CarNum"), std::to_string(c.page) + "/20");
    EXPECT_EQ(Action(*g), "Zhuangbeihou");
    engine::GameObject* model = Model(*g, c.page, "Color" + std::to_string(c.page) + "_" + std::to_string(c.position));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->ActiveSelf());
    EXPECT_EQ(engine::Camera::Main(s.World()), nullptr) << "the garage replaces the main camera";
    EXPECT_EQ(Events(AnalyticsEvent::GarageOpen), &c - cases + 1);
    CloseGarage(*g);
    EXPECT_NE(engine::Camera::Main(s.World()), nullptr);
    EXPECT_TRUE(s.DataNodeBool(S::CanShowCarUnlock));
  }
  s.Frames(2);  // the event is delivered by the next pool update
  EXPECT_EQ(gameOvers, 3);
}

TEST_F(Garage, BuyWithDiamondsPutsTheCarInUse) {
  SetInt(S::GameDiamond, 30);
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  Choose(*g, 2);  // 10002: 30 diamonds
  ASSERT_EQ(g->NowCar()->Id(), 10002);
  EXPECT_EQ(Action(*g), "Buy");
  EXPECT_EQ(TextOf(*g, "BuyNum"), "30");
  EXPECT_TRUE(Shown(*g, "ShipinGanTanHao"));
  EXPECT_FALSE(Shown(*g, "SmallGanTanHao2")) << "the toggle's mark needs more diamonds than the price";

  Press(*g, "Buy");
  EXPECT_EQ(s.SettingInt(S::GameDiamond), 0);
  EXPECT_EQ(s.SettingInt(S::CarId(10002)), 1);
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10002);
  EXPECT_EQ(Action(*g), "Zhuangbeihou");
  EXPECT_EQ(TextOf(*g, "Zuanshinum"), "0");
  EXPECT_FALSE(Shown(*g, "ShipinGanTanHao"));
  EXPECT_EQ(Events(AnalyticsEvent::CarBoughtWithDiamonds, "30"), 1);
  EXPECT_EQ(Events(AnalyticsEvent::CarObtained, "10002"), 1);
  EXPECT_EQ(Events(AnalyticsEvent::CarChosen, "10002"), 1);

  // Not enough for the next one: nothing changes.
  Choose(*g, 5);  // 10005: 60 diamonds
  EXPECT_EQ(Action(*g), "Buy");
  Press(*g, "Buy");
  EXPECT_EQ(s.SettingInt(S::CarId(10005)), 0);
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10002);
  EXPECT_EQ(Action(*g), "Buy");

  // Back on the first car: owned, not in use.
  Choose(*g, 1);
  EXPECT_EQ(Action(*g), "Zhuangbei");
  Press(*g, "Zhuangbei");
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10001);
  EXPECT_EQ(Action(*g), "Zhuangbeihou");
}

TEST_F(Garage, LockedNoticesTellHowACarIsWon) {
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  Choose(*g, 4);  // 10004: 800 m
  EXPECT_EQ(Action(*g), "Weijiesuo");
  EXPECT_EQ(TextOf(*g, "WeijiesuoText"), "800M UNLOCK");

  View(*g).SetPage(2, false);  // 10006 (a distance car) is not owned: the page is closed
  s.Frames(3);
  for (int q : {2, 3}) {  // 10007 is bought with diamonds, 10008 by a video: both locked
    Choose(*g, q);
    EXPECT_EQ(Action(*g), "Weijiesuo") << q;
    // The notice says what opens the page: its first car.
    EXPECT_EQ(TextOf(*g, "WeijiesuoText"), "Get Jellybean first") << q;
    EXPECT_FALSE(Shown(*g, "ShipinGanTanHao")) << q;
  }
  View(*g).SetPage(18, false);  // 10086: the second login day
  s.Frames(3);
  ASSERT_EQ(g->NowCar()->Id(), 10086);
  EXPECT_EQ(TextOf(*g, "WeijiesuoText"), "2nd DAY UNLOCK");
}

TEST_F(Garage, VideoUnlockWhenAVideoIsReady) {
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  Choose(*g, 3);  // 10003: unlocked by a video
  EXPECT_EQ(Action(*g), "Shipin");
  EXPECT_FALSE(Clickable(*g, "Shipin")) << "no video in the first runs after install";
  EXPECT_FALSE(Shown(*g, "ShipinGanTanHao"));
  CloseGarage(*g);

  VideosReady();
  g = OpenGarage();
  ASSERT_NE(g, nullptr);
  Choose(*g, 3);
  EXPECT_TRUE(Clickable(*g, "Shipin"));
  EXPECT_TRUE(Shown(*g, "ShipinGanTanHao"));
  s.Native().SetVideoReply(ScriptedNativeService::Reply::Never);
  Press(*g, "Shipin");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::CarId(10003)), 0) << "an abandoned video changes nothing";
  EXPECT_EQ(s.Native().CallsTo("showAD").back().Text(), "showAD(4, \"v_6\")");
  s.Native().Send("onVideoAdReward", "1#0#v_6");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::CarId(10003)), 1);
  EXPECT_EQ(s.SettingInt(S::UserCarId), 10003);
  EXPECT_EQ(Action(*g), "Zhuangbeihou");
  // A repeated answer buys nothing more.
  Choose(*g, 2);
  s.Native().Send("onVideoAdReward", "1#0#v_6");
  s.Frames(3);
  EXPECT_EQ(s.SettingInt(S::CarId(10002)), 0);
}

TEST_F(Garage, PagesRememberTheirChoiceAndLoadTheirNeighbours) {
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  View(*g).SetPage(20, false);
  s.Frames(4);
  EXPECT_EQ(TextOf(*g, "CarNum"), "20/20");
  EXPECT_EQ(g->NowCar()->Id(), 10096);
  EXPECT_TRUE(Position(*g, 1).IsOn());
  // Page 20's neighbours are 19 and 1; their models wait hidden.
  ASSERT_NE(Model(*g, 19, "Color19_1"), nullptr);
  EXPECT_FALSE(Model(*g, 19, "Color19_1")->ActiveSelf());
  EXPECT_NE(Model(*g, 1, "Color1_1"), nullptr);
  EXPECT_TRUE(Model(*g, 20, "Color20_1")->ActiveSelf());

  Choose(*g, 3);
  EXPECT_EQ(g->NowCar()->Id(), 10098);
  EXPECT_FALSE(Model(*g, 20, "Color20_1")->ActiveSelf()) << "the page shows one model";
  ASSERT_NE(Model(*g, 20, "Color20_3"), nullptr);
  EXPECT_TRUE(Model(*g, 20, "Color20_3")->ActiveSelf());

  View(*g).SetPage(19, false);
  s.Frames(3);
  EXPECT_TRUE(Position(*g, 1).IsOn());
  View(*g).SetPage(20, false);
  s.Frames(3);
  EXPECT_TRUE(Position(*g, 3).IsOn()) << "page 20 remembers its third car";
  EXPECT_EQ(g->ChooseCarDictionary().at(20), 3);
  EXPECT_EQ(g->ChooseCarDictionary().at(19), 1);
  // A single model per name, however often it was asked for.
  EXPECT_EQ(View(*g).GetPage(20)->FindChild("CarMod")->ChildCount(), 2);
}

TEST_F(Garage, LevelUpShowsTheOldLevelThenTheNew) {
  SetInt(S::GameLevel, 3);
  Nodes().SetInt(S::LevelUpCount, 2);
  BuyForm* g = Open<BuyForm>(103, std::any(true));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(TextOf(*g, "LevelText"), "Lv.2");
  EXPECT_EQ(TextOf(*g, "LevelText2"), "Lv.3");
  EXPECT_EQ(TextOf(*g, "EngineSpeed"), "10");
  EXPECT_EQ(TextOf(*g, "Currency"), "10");
  EXPECT_EQ(Nodes().GetInt(S::LevelUpCount), 0);
  // The panel's clip raises "LevelUpNum": the figures move to the new level.
  s.Advance(1.5);
  EXPECT_EQ(TextOf(*g, "EngineSpeed"), "15");
  EXPECT_EQ(TextOf(*g, "Currency"), "15");
  CloseGarage(*g);

  // Without a level-up: the level and its figures.
  g = OpenGarage();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(TextOf(*g, "LevelText"), "Lv.3");
  EXPECT_EQ(TextOf(*g, "EngineSpeed"), "15");
}

TEST_F(Garage, TheCarComesInWithTheGarage) {
  // The garage fades in; its 3D car, drawn whole whatever the form's opacity, grows with it instead of
  // standing out of a window that is still nearly transparent. Both ways in, and twice: the second
  // opening of the same form starts small again.
  for (bool levelUp : {false, true, false}) {
    SCOPED_TRACE(levelUp);
    UIExtension::OpenUIForm(GameEntry::UI(), 103, levelUp ? std::any(true) : std::any());
    BuyForm* g = nullptr;
    ASSERT_TRUE(s.RunUntil([&] { return (g = Find<BuyForm>(103)) != nullptr; }, 5.0));
    auto* group = g->GetGameObject()->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    engine::GameObject* holder = View(*g).GetPage(View(*g).CurrentPage())->FindChild("CarMod");
    ASSERT_NE(holder, nullptr);
    const FaintWatch in = WatchWhileFaint(*group, *holder, [&] { return group->Alpha() >= 1.0f; });
    ASSERT_TRUE(in.done);
    EXPECT_GT(in.faintFrames, 0) << "the garage fades in";
    EXPECT_LT(in.largest, 0.5f) << "the car was drawn big in a garage less than half opaque";
    s.Frames(2);
    EXPECT_FLOAT_EQ(holder->GetTransform().LocalScale().x, 1.0f) << "the car at its full size once the garage is in";
    CloseGarage(*g);  // at once: the garage does not fade out
    s.Frames(2);
  }
}

TEST(GarageWithoutModels, MissingModelsAreLoggedAndTheFormsStillWork) {
  namespace fs = std::filesystem;
  // The game's content without the showroom models.
  Quellar::testing::ContentCopy copy;
  fs::remove_all(copy.Path() / "Assets/GameMain/Entities/Color");
  {
    Quellar::testing::ScenarioOptions options;
    options.contentDir = copy.Dir();
    Quellar::testing::Scenario s(options);
    ASSERT_TRUE(s.Boot());
    auto ready = [] {
      auto* p = dynamic_cast<ProcedureReady*>(GameEntry::Procedure() ? GameEntry::Procedure()->CurrentProcedure()
                                                                      : nullptr);
      return p && p->CanStart();
    };
    ASSERT_TRUE(s.RunUntil(ready, 40.0));
    UIExtension::OpenUIForm(GameEntry::UI(), 103);
    s.Frames(10);
    auto* g = dynamic_cast<BuyForm*>(UIExtension::GetUIForm(GameEntry::UI(), 103));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(s.LogContains("Color1_1")) << "the failed load names the model";
    EXPECT_EQ(g->NowCar()->Id(), 10001);
    EXPECT_EQ(g->GetObj("PagePreviews")->GetComponent<engine::PagedView>()->GetPage(1)->FindChild("CarMod")->ChildCount(), 0);
    UIExtension::CloseUIForm(GameEntry::UI(), g);
    s.Frames(2);

    const DRCar* car = GameEntry::DataTable()->GetDataTable<DRCar>()->GetDataRow(10091);
    UIExtension::OpenUIForm(GameEntry::UI(), 104, std::any(car));
    s.Frames(10);
    auto* unlock = UIExtension::GetUIForm(GameEntry::UI(), 104);
    ASSERT_NE(unlock, nullptr);
    EXPECT_TRUE(s.LogContains("Color19_1"));
    unlock->GetGameObject()->FindDescendant("Confirm")->GetComponent<engine::Button>()->Press();
    EXPECT_EQ(s.SettingInt(Constant::Setting::CarId(10091)), 1) << "the car is granted without its model";
    EXPECT_EQ(s.SettingInt(Constant::Setting::UserCarId), 10091);
  }
}

TEST_F(Garage, ModelsArrivingLateShowOnlyTheCarChosenNow) {
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  // Page 2's first car is asked for, then the second one before either model has arrived.
  View(*g).SetPage(2, false);
  Position(*g, 2).SetIsOn(true);
  // And pages turned faster than the models load: each model stays on its own page.
  View(*g).SetPage(3, false);
  View(*g).SetPage(4, false);
  s.Frames(6);
  auto activeModels = [&](int page) {
    std::vector<std::string> names;
    for (engine::GameObject* m : View(*g).GetPage(page)->FindChild("CarMod")->Children())
      if (m->ActiveSelf()) names.push_back(m->Name());
    return names;
  };
  for (int page = 1; page <= 20; ++page)
    for (engine::GameObject* m : View(*g).GetPage(page)->FindChild("CarMod")->Children())
      EXPECT_EQ(m->Name().rfind("Color" + std::to_string(page) + "_", 0), 0u) << m->Name() << " on page " << page;
  EXPECT_EQ(activeModels(4), std::vector<std::string>{"Color4_1"});
  EXPECT_EQ(g->NowCar()->Id(), 10016);
  View(*g).SetPage(2, false);
  s.Frames(3);
  EXPECT_EQ(activeModels(2), std::vector<std::string>{"Color2_2"});
}

TEST_F(Garage, APageOfAnotherLevelFadesItsBannerIn) {
  // Page 4 is the last of the Rookie cars, page 5 the first of the Pro ones. The position chosen before
  // the turn differs from the one the new page opens on, so the turn itself switches the car shown.
  struct Case {
    int fromPage, position, toPage;
    const char* banner;  // the banner that fades in; null when the level stays
  } cases[] = {{4, 3, 5, "ProUI"}, {5, 2, 4, "RookieUI"}, {4, 3, 3, nullptr}};
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromPage) + " -> " + std::to_string(c.toPage));
    View(*g).SetPage(c.fromPage, false);
    s.Frames(3);
    Choose(*g, c.position);
    s.Advance(1.5);  // any fade of the turn before has ended
    View(*g).SetPage(c.toPage, false);
    s.Frames(3);
    ASSERT_NE(g->NowCar(), nullptr);
    for (const char* level : {"Rookie", "Pro"}) {
      engine::GameObject* banner = g->GetObj(std::string(level) + "UI");
      const float alpha = banner->GetComponent<engine::Image>()->Color().a;
      if (c.banner && banner->Name() == c.banner) {
        EXPECT_EQ(banner->Parent()->Children().back(), banner) << "brought to the front";
        EXPECT_LT(alpha, 0.5f) << banner->Name() << " fades in from clear";
      } else {
        EXPECT_FLOAT_EQ(alpha, 1.0f) << banner->Name();
      }
    }
    if (c.banner) {
      EXPECT_EQ(g->NowCar()->LevelName() + "UI", c.banner);
    }
  }
}

TEST_F(Garage, OnlyTheFrontBannerIsDrawnSoLabelsNeverOverlap) {
  // Every banner drawn at once shows through the one in front while the form fades in; while a new
  // one fades in over the old, only the new one's label is shown.
  auto drawn = [](BuyForm& g) {
    std::string out;
    for (engine::GameObject* b : g.GetObj("RookieUI")->Parent()->Children()) {
      if (!b->ActiveInHierarchy()) continue;
      bool label = false;
      for (engine::GameObject* c : b->Children()) label = label || c->ActiveInHierarchy();
      out += std::string(out.empty() ? "" : " ") + b->Name() + (label ? "+label" : "");
    }
    return out;
  };
  BuyForm* g = OpenGarage();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(drawn(*g), "RookieUI+label") << "opening";
  struct Case {
    int fromPage, position, toPage;
    const char* during;  // right after the turn
  } cases[] = {{4, 3, 5, "RookieUI ProUI+label"}, {5, 2, 4, "ProUI RookieUI+label"}, {4, 3, 3, "RookieUI+label"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromPage) + " -> " + std::to_string(c.toPage));
    View(*g).SetPage(c.fromPage, false);
    s.Frames(3);
    Choose(*g, c.position);
    s.Advance(1.5);
    View(*g).SetPage(c.toPage, false);
    s.Frames(3);
    EXPECT_EQ(drawn(*g), c.during);
    s.Advance(1.5);
    EXPECT_EQ(drawn(*g), g->NowCar()->LevelName() + "UI+label") << "faded in";
  }
  // Closed in the middle of a turn's fade and opened again: the old banner left under is gone.
  View(*g).SetPage(5, false);
  s.Frames(3);
  EXPECT_EQ(drawn(*g), "RookieUI ProUI+label");
  CloseGarage(*g);
  g = OpenGarage();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(drawn(*g), "RookieUI+label");
}
