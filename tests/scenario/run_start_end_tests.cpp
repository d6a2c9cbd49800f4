// The edges of a run through the real game: the car the run starts with after quick changes of car
// on the ready screen, a prop the car touches after the run has ended, what the top bar and the
// reward say about a new record, and the pickups' floating amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "framework/entity/entity_component.h"
#include "framework/localization/localization_component.h"
#include "framework/procedure/procedure_component.h"
#include "framework/setting/setting_component.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/run/car.h"
#include "game/run/entity_data.h"
#include "game/run/game_base.h"
#include "game/run/prop.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Keys = Quellar::Constant::Setting;

namespace {

ProcedureReady* Ready() {
  auto* p = GameEntry::Procedure();
  return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
}

GameBase* CurrentRun() { return ProcedureMain::CurrentRun(); }

// A coin of the streamed ground, in play.
Prop* ActiveCoin(Scenario& s) {
  for (engine::GameObject* g : s.World().FindGameObjectsWithTag("MapObject")) {
    auto* p = g->GetComponent<Prop>();
    if (p && p->GetPropData() && p->GetPropData()->TypeId() == 3 && g->ActiveInHierarchy()) return p;
  }
  return nullptr;
}

GetMoneyDialogFrom* RewardDialog() {
  return dynamic_cast<GetMoneyDialogFrom*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::GetMoneyDialogFrom));
}

const std::string& TextOf(engine::GameObject* object) {
  auto* text = object->GetComponent<engine::Text>();
  EXPECT_NE(text, nullptr) << object->Name();
  static const std::string none;
  return text ? text->GetText() : none;
}

int TypeIdOf(const Entity* car) { return car && car->GetEntityData() ? car->GetEntityData()->TypeId() : 0; }

/// The car ids of every car standing in the world.
std::vector<int> CarsInTheWorld(engine::World& world) {
  std::vector<int> ids;
  for (Car* car : world.FindObjectsOfType<Car>()) ids.push_back(TypeIdOf(car));
  return ids;
}

/// The player picks a car, as the garage does: the saved choice, then the main form's notice.
void Choose(int carId) {
  GameEntry::Setting()->SetInt(Keys::UserCarId, carId);
  Ready()->GetMenuForm()->OnChangeCar();
}

class ReadyScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(s.RunUntil([] { return Ready() && Ready()->CanStart() && Ready()->GetMenuForm(); }, 40.0))
        << s.CurrentProcedureName();
    ASSERT_TRUE(s.RunUntil([] { return TypeIdOf(Ready()->MyCar()) == Keys::UserCarIdDefault; }, 3.0));
  }
  Scenario s;
};

TEST_F(ReadyScreen, QuickChangesOfCarEndWithTheChosenCarShownAndOnlyIt) {
  // Frames between the two choices: none, while the first is loading, after it is shown.
  struct Case {
    int first;
    int second;
    int framesBetween;
  } cases[] = {{10002, 10003, 0}, {10004, 10005, 1}, {10006, 10007, 2}, {10008, 10009, 30}, {10010, 10010, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second * 100 + c.framesBetween);
    Choose(c.first);
    s.Frames(c.framesBetween);
    Choose(c.second);
    ASSERT_TRUE(s.RunUntil([&] { return TypeIdOf(Ready()->MyCar()) == c.second; }, 3.0))
        << "shown: " << TypeIdOf(Ready()->MyCar());
    s.Frames(10);
    EXPECT_EQ(TypeIdOf(Ready()->MyCar()), c.second);
    EXPECT_TRUE(Ready()->MyCar()->Available());
    EXPECT_EQ(CarsInTheWorld(s.World()), std::vector<int>{c.second});
  }
  EXPECT_TRUE(s.Errors().empty()) << s.Errors().front();
}

TEST_F(ReadyScreen, AStartPressedInTheFrameOfAChangeDrivesTheCarThePlayerSees) {
  Choose(10002);
  Choose(10003);
  Ready()->StartGame(0);
  ASSERT_TRUE(s.RunUntil([] { return CurrentRun() != nullptr; }, 3.0)) << s.CurrentProcedureName();
  Car* driven = CurrentRun()->MyCar();
  ASSERT_NE(driven, nullptr);
  EXPECT_EQ(TypeIdOf(driven), 10003);
  EXPECT_TRUE(driven->Available());
  EXPECT_TRUE(driven->GetGameObject()->ActiveInHierarchy());
  EXPECT_EQ(CarsInTheWorld(s.World()), std::vector<int>{10003});
  // It is released and launched like any car.
  ASSERT_TRUE(s.RunUntil([] { return CurrentRun() && CurrentRun()->AddedForce(); }, 5.0));
  EXPECT_GT(driven->GetTransform().Position().z, GameBase::KickZ);
  EXPECT_TRUE(s.Errors().empty()) << s.Errors().front();
}

TEST_F(ReadyScreen, AChangeOfCarWithNoCarShownDoesNothing) {
  // As a run's shut-down leaves it: the car hidden, nothing placed yet.
  Entity* shown = Ready()->MyCar();
  ASSERT_NE(shown, nullptr);
  GameEntry::Entity()->HideEntity(shown);
  s.Frames(2);
  Choose(10004);
  s.Frames(30);
  EXPECT_TRUE(CarsInTheWorld(s.World()).empty());
  EXPECT_TRUE(GameEntry::Entity()->GetAllLoadingEntityIds().empty());
}

// The run has ended (the road sign is up) and the reward is still to be taken when the car touches
// a coin: the coin pays as during the run.
TEST(RunEnd, ACoinTouchedAfterTheRunEndedAndBeforeShutdownPays) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  InstallBot(s, 1, [](AutoplayBot::Options& o) {
    o.profile.readMin = o.profile.readMax = 20.0f;  // the reward stays up
  });
  ASSERT_TRUE(s.RunUntil([] { return CurrentRun() && CurrentRun()->AddedForce() && CurrentRun()->DialogShowed(); },
                         90.0))
      << s.CurrentProcedureName();
  GameBase* run = CurrentRun();
  Prop* coin = ActiveCoin(s);
  ASSERT_NE(coin, nullptr) << "the shipped ground has coins";
  int before = s.SettingInt(Keys::GameMoney);
  coin->GetTransform().SetPosition(run->MyCar()->GetTransform().Position() + engine::Vector3(0, 0.5f, 0));
  bool paid = s.RunUntil([&] { return s.SettingInt(Keys::GameMoney) != before; }, 2.0);
  ASSERT_TRUE(paid) << "the coin was " << (coin->Collided() ? "touched" : "never touched");
  EXPECT_EQ(s.SettingInt(Keys::GameMoney), before + 500);
  EXPECT_TRUE(CurrentRun() == run && run->DialogShowed() && !run->GameOver()) << "still before the reward";
}

TEST(RunEnd, TheRunDisplayLeavesWithTheTakenReward) {
  // Between the reward taken and the camera back at the start, the run's display would read 0 m over
  // a full gauge: it goes with the reward, and the ready screen's controls come back with the ready screen.
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([] { return Ready() && Ready()->GetMenuForm(); }, 40.0));
  MenuForm* menu = Ready()->GetMenuForm();
  engine::GameObject* runUi = menu->GetObj("RunUI");
  engine::GameObject* readyUi = menu->GetObj("ReadyUI");
  ASSERT_TRUE(runUi && readyUi);
  InstallBot(s, 1);
  ASSERT_TRUE(s.RunUntil([] { return CurrentRun() && CurrentRun()->AddedForce(); }, 60.0));
  s.Frames(2);
  EXPECT_TRUE(runUi->ActiveSelf()) << "the run shows its distance and fuel";
  ASSERT_TRUE(s.RunUntil([] { return CurrentRun() && CurrentRun()->GameOver(); }, 120.0)) << s.CurrentProcedureName();
  s.Frames(1);
  int framesShown = 0, framesAfter = 0;
  ASSERT_TRUE(s.RunUntil([&] {
    if (Ready()) return true;
    ++framesAfter;
    if (runUi->ActiveSelf() || readyUi->ActiveSelf()) ++framesShown;
    return false;
  }, 5.0));
  EXPECT_GT(framesAfter, 10) << "the return to the start takes a while";
  EXPECT_EQ(framesShown, 0) << "frames of the hand-over that showed a display, of " << framesAfter;
  s.Frames(2);
  EXPECT_TRUE(readyUi->ActiveSelf());
  EXPECT_FALSE(runUi->ActiveSelf());
}

TEST(RunEnd, APickupAfterTheRewardShowsNoPopupOverTheReadyScreen) {
  // A coin the car still touches once its reward is taken pays, but its "+500" belongs to the run's
  // display, which has gone: it would float over the ready screen coming in.
  Scenario s;
  ASSERT_TRUE(s.Boot());
  InstallBot(s, 1);
  ASSERT_TRUE(s.RunUntil([] { return CurrentRun() && CurrentRun()->GameOver(); }, 120.0)) << s.CurrentProcedureName();
  GameBase* run = CurrentRun();
  Prop* coin = ActiveCoin(s);
  ASSERT_NE(coin, nullptr) << "the shipped ground has coins";
  const int before = s.SettingInt(Keys::GameMoney);
  coin->GetTransform().SetPosition(run->MyCar()->GetTransform().Position() + engine::Vector3(0, 0.5f, 0));
  int popupFrames = 0;
  ASSERT_TRUE(s.RunUntil([&] {
    for (int i = 1; i <= 3; ++i)
      if (engine::GameObject* slot = s.Find("Texiao" + std::to_string(i)); slot && slot->ActiveInHierarchy()) ++popupFrames;
    return Ready() != nullptr;
  }, 5.0));
  s.Frames(30);
  for (int i = 1; i <= 3; ++i)
    if (engine::GameObject* slot = s.Find("Texiao" + std::to_string(i)); slot && slot->ActiveInHierarchy()) ++popupFrames;
  EXPECT_EQ(s.SettingInt(Keys::GameMoney), before + 500) << "the coin pays";
  EXPECT_EQ(popupFrames, 0);
}

TEST(RunEnd, TheTopBarAndTheRewardTitleTellWhetherTheRunSetARecord) {
  // While the reward is up the run has ended: a run past the saved best already reads as the best on
  // the dimmed top bar and the reward's title says so, though the best itself is saved only once the
  // reward is taken. A run short of the best leaves the bar alone and gets the plain title.
  struct Case {
    const char* name;
    int savedBest;
    bool record;
  };
  for (const Case& c : {Case{"the first run", 0, true}, Case{"a run short of the best", 40000, false}}) {
    SCOPED_TRACE(c.name);
    Scenario s;
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(s.RunUntil([] { return Ready() && Ready()->CanStart() && Ready()->GetMenuForm(); }, 40.0));
    MenuForm* menu = Ready()->GetMenuForm();
    GameEntry::Setting()->SetInt(Keys::GameMAXDis, c.savedBest);
    const std::string before = TextOf(menu->GetObj("FurthessText"));
    InstallBot(s, 1, [](AutoplayBot::Options& o) {
      o.profile.readMin = o.profile.readMax = 20.0f;  // the reward stays up
    });
    ASSERT_TRUE(s.RunUntil([] { return RewardDialog() && CurrentRun() && CurrentRun()->DialogShowed(); }, 120.0))
        << s.CurrentProcedureName();
    s.Advance(0.5);
    GetMoneyDialogFrom* dialog = RewardDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(CurrentRun()->GameOver()) << "the reward is still to be taken";
    const int d = static_cast<int>(CurrentRun()->MyCar()->GetTransform().Position().z);
    EXPECT_EQ(CurrentRun()->NewRecord(), c.record) << d << " m";
    auto* words = GameEntry::Localization();
    const std::string best = TextOf(menu->GetObj("FurthessText"));
    if (c.record) {
      EXPECT_EQ(best, words->GetStringArgs("MenuForm.FurthessText", {std::any(d)}));
      EXPECT_NE(best, before);
    } else {
      EXPECT_EQ(best, before);
    }
    EXPECT_EQ(s.SettingInt(Keys::GameMAXDis), c.savedBest) << "the best is saved when the reward is taken";
    engine::GameObject* recordTitle = dialog->GetObj("RecordTitle");
    engine::GameObject* runTitle = dialog->GetObj("RunTitle");
    EXPECT_EQ(recordTitle->ActiveInHierarchy(), c.record);
    EXPECT_EQ(runTitle->ActiveInHierarchy(), !c.record);
    EXPECT_EQ(TextOf(recordTitle), words->GetString("GetMoneyDialogFrom.RecordTitle"));
    EXPECT_EQ(TextOf(runTitle), words->GetString("GetMoneyDialogFrom.Title"));
  }
}

TEST(RunDisplay, EveryPickupAmountRisesWithItsShadowReadingTheSame) {
  // The gold amount is drawn over the pale sky on a dark shadow of itself, which must read the same
  // amount as it in every frame, pickup after pickup (a stale one would show two numbers).
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([] { return Ready() && Ready()->GetMenuForm(); }, 40.0));
  MenuForm* menu = Ready()->GetMenuForm();
  InstallBot(s, 1);
  int framesShown = 0, pickupsShown = 0;
  bool wasShown[4] = {};
  ASSERT_TRUE(s.RunUntil([&] {
    for (int i = 1; i <= 3; ++i) {
      engine::GameObject* text = menu->GetObj("GoldmoveText" + std::to_string(i));
      engine::GameObject* shadow = menu->GetObj("Texiao" + std::to_string(i))->FindChild("GoldmoveShadow" + std::to_string(i));
      if (!text || !shadow) {
        ADD_FAILURE() << "slot " << i << " has no amount or no shadow";
        return true;
      }
      const bool shown = text->ActiveInHierarchy();
      pickupsShown += shown && !wasShown[i];
      wasShown[i] = shown;
      if (!shown) continue;
      ++framesShown;
      EXPECT_TRUE(shadow->ActiveInHierarchy()) << "slot " << i;
      EXPECT_LT(shadow->SiblingIndex(), text->SiblingIndex())
          << "the shadow is drawn under the amount";
      EXPECT_EQ(TextOf(shadow), TextOf(text)) << "slot " << i;
    }
    return pickupsShown >= 4 || (CurrentRun() && CurrentRun()->GameOver());
  }, 120.0));
  EXPECT_GE(pickupsShown, 2) << "the shipped ground has coins";
  EXPECT_GT(framesShown, 30);
}

}  // namespace
