// Saved progress through the whole game with the shipped content: a save whose numbers sit at the int
// limits, damaged copies, and a save folder that can not be written, each from launch to the ready
// screen, and what the player is told on screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_component.h"
#include "framework/setting/setting_component.h"
#include "framework/ui/ui_component.h"
#include "game/data/wallet.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/dialogs/get_money_dialog_params.h"
#include "game/shell/constant.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_main.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/shell/save_notice.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"
#include "temp_dir.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
using Quellar::testing::ScenarioOptions;
using S = Constant::Setting;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

using Values = std::vector<std::pair<std::string, int>>;

/// Writes a save with `values` and the language.
void WriteSave(const std::string& path, const Values& values, const std::string& language = "English") {
  // Writing through the real store gives the game a file in the format it loads. A failed ASSERT
  // returns only from this helper: the failure is recorded, but the calling test goes on.
  framework::SettingComponent store;
  store.SetFilePath(path);
  store.SetString("Setting.Language", language);
  for (const auto& [key, value] : values) store.SetInt(key, value);
  ASSERT_TRUE(store.Save());
}

// Null when the form is not there or is of another type, so ReachReady can poll this as a
// condition.
MenuForm* Menu() { return dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm)); }
ProcedureReady* Ready() {
  // Both steps can give null: no procedure component yet, or a current procedure other than the
  // ready one.
  auto* p = GameEntry::Procedure();
  return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
}
std::string TextOf(const MenuForm& menu, const std::string& widget) {
  // The widget must exist in the menu, since the result of GetObj is used unchecked. One without a
  // Text gives a marker that equals no expected label and holds no digit, so the price check fails
  // on it too.
  auto* t = menu.GetObj(widget)->GetComponent<engine::Text>();
  return t ? t->GetText() : "<no text>";
}
bool ReachReady(Scenario& s) {
  // The null check on Ready() comes first, so CanStart() is not called on a missing procedure. The
  // menu has to be there as well, because the tests read its widgets right after this returns
  // true.
  return s.RunUntil([] { return Ready() && Ready()->CanStart() && Menu(); }, 40.0);
}
SaveNotice* Notice(Scenario& s) {
  // Null when the object or its component is missing.
  engine::GameObject* o = s.Find("SaveNotice");
  return o ? o->GetComponent<SaveNotice>() : nullptr;
}
std::string Dictionary(const char* key) { return GameEntry::Localization()->GetRawString(key); }

}  // namespace

TEST(SaveScenario, NumbersAtTheIntLimitsLeaveAWorkingReadyScreenAndRun) {
  struct Case {
    const char* name;
    Values save;
    int money, force, level;  // as the game reads them
  };
  // Upgrades are read within 0 to kMaxUpgradeLevel, the player level within 1 to kMaxPlayerLevel,
  // and money not below 0. INT_MIN in all three therefore reads as force 0, level 1 and money 0,
  // while money at INT_MAX is kept as it is.
  const std::vector<Case> cases = {
      {"Force at INT_MAX", {{S::ForceLevel, kIntMax}, {S::GameMoney, 100}}, 100, Wallet::kMaxUpgradeLevel, 1},
      {"every upgrade and the money at INT_MAX",
       {{S::ForceLevel, kIntMax}, {S::DragLevel, kIntMax}, {S::OilLevel, kIntMax}, {S::OffLineLevel, kIntMax},
        {S::GameMoney, kIntMax}},
       kIntMax, Wallet::kMaxUpgradeLevel, 1},
      {"levels at INT_MIN", {{S::ForceLevel, kIntMin}, {S::GameLevel, kIntMin}, {S::GameMoney, kIntMin}}, 0, 0, 1},
      {"player level at INT_MAX", {{S::GameLevel, kIntMax}}, 0, 0,
       Wallet::kMaxPlayerLevel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioOptions o;
    // The save has to be in the folder before the launch reads it, so it is written from this hook
    // and not after Boot.
    o.prepareSaveDir = [&](const std::string& dir) { WriteSave(dir + "/settings.json", c.save); };
    Scenario s(o);
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s)) << "stuck in " << s.CurrentProcedureName();
    EXPECT_EQ(s.SettingInt(S::GameMoney), c.money);
    EXPECT_EQ(s.SettingInt(S::ForceLevel), c.force);
    // Cases that store no player level expect 1 as well, the lowest level.
    EXPECT_EQ(s.SettingInt(S::GameLevel, 1), c.level);
    MenuForm* menu = Menu();
    // The label shows one more than the stored level: 0 reads "Lv.1". The sum can not overflow
    // here, as c.force is the capped value and not the INT_MAX in the save.
    EXPECT_EQ(TextOf(*menu, "StrengthText"), "Lv." + std::to_string(c.force + 1));
    EXPECT_EQ(TextOf(*menu, "Money"), std::to_string(c.money));
    // A single digit is enough to pass; the amounts themselves are not compared. This holds at the
    // last upgrade level too.
    for (const char* cost : {"StrNeedGold", "SpeNeedGold", "BouNeedGold", "TimNeedGold"})
      EXPECT_NE(TextOf(*menu, cost).find_first_of("0123456789"), std::string::npos) << cost << " shows a price";
    for (const std::string& e : s.Errors()) ADD_FAILURE() << e;

    if (c.force == Wallet::kMaxUpgradeLevel) {
      // An upgrade at its last level is not sold, whatever the money.
      menu->OnAddForceButtonClick(true);
      EXPECT_EQ(s.SettingInt(S::ForceLevel), c.force);
      EXPECT_EQ(s.SettingInt(S::GameMoney), c.money) << "nothing charged";
    }

    // A tap on the start area starts the run, and the run gets going.
    ASSERT_TRUE(s.TapWidget("RectButton"));
    ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureMain>(); }, 3.0)) << s.CurrentProcedureName();
    // Three more seconds inside the run, so that errors the extreme levels cause during play, and
    // not just at its start, reach the check below.
    s.Advance(3.0);
    for (const std::string& e : s.Errors()) ADD_FAILURE() << e;
  }
}

TEST(SaveScenario, ARewardAtTheMoneyLimitStopsThereInsteadOfWrapping) {
  ScenarioOptions o;
  // 100 below the limit, plus the reward of 250, would pass INT_MAX by 150; the expected result is
  // INT_MAX itself.
  o.prepareSaveDir = [](const std::string& dir) { WriteSave(dir + "/settings.json", {{S::GameMoney, kIntMax - 100}}); };
  Scenario s(o);
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(ReachReady(s));
  UIExtension::OpenUIForm(GameEntry::UI(), UIFormId::GetMoneyDialogFrom, std::any(GetMoneyDialogParams{1, 250}));
  // The form is polled for, with a limit of five seconds, because opening it need not finish
  // within the call.
  ASSERT_TRUE(s.RunUntil([] { return UIExtension::GetUIForm(GameEntry::UI(), UIFormId::GetMoneyDialogFrom); }, 5.0));
  s.Frames(2);
  engine::GameObject* collect = s.Find("Collect");
  ASSERT_NE(collect, nullptr);
  collect->GetComponent<engine::Button>()->Press();
  s.Frames(2);
  // The stored amount is already final two frames after the press, while the label needs the extra
  // time below.
  EXPECT_EQ(s.SettingInt(S::GameMoney), kIntMax);
  s.Advance(2.0);  // the money display rolls to the new amount
  EXPECT_EQ(TextOf(*Menu(), "Money"), std::to_string(kIntMax));
  // What the store wrote is the clamped amount.
  ASSERT_TRUE(GameEntry::Setting()->Flush());
  // A second store reads the file afresh, so this checks what is on disk and not the game's values
  // in memory.
  framework::SettingComponent r;
  r.SetFilePath(s.SaveDir() + "/settings.json");
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt(S::GameMoney), kIntMax);
}

TEST(SaveScenario, ThePlayerIsToldOnceInTheirLanguageWhenProgressWasRestoredOrLost) {
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> damage;
    const char* key;
    const char* language;
    int money;  // after the launch
  };
  // The second save moves the first to the backup. A launch that falls back to it finds 700, and
  // one that still reads the main file finds 900, so the amount tells which copy was used.
  auto twoSaves = [](const std::string& file, const std::string& language) {
    WriteSave(file, {{S::GameMoney, 700}}, language);
    WriteSave(file, {{S::GameMoney, 900}}, language);
  };
  const std::vector<Case> cases = {
      {"file damaged, backup good",
       [&](const std::string& f) {
         twoSaves(f, "Korean");
         // JSON cut off in the middle: the main file can not be parsed, and the 700 has to come
         // from the backup.
         WriteText(f, "{\"format\":");
       },
       SaveNotice::kRestoredKey, "Korean", 700},
      {"both copies damaged",
       [&](const std::string& f) {
         // Neither copy can be parsed after this, so the money starts again at 0 and the player
         // gets the reset text instead of the restored one.
         twoSaves(f, "English");
         WriteText(f, "{");
         WriteText(f + ".bak", "");
       },
       SaveNotice::kResetKey, "English", 0},
      {"money of the wrong type, backup good",
       [&](const std::string& f) {
         WriteSave(f, {{S::GameMoney, 700}}, "ChineseSimplified");
         // The main file stays valid JSON here, but its money is a string. Saving it again leaves
         // the earlier save, with 700 as an int, as the backup. Both copies say 700, so it is the
         // notice that proves the fallback.
         framework::SettingComponent store;
         store.SetFilePath(f);
         ASSERT_TRUE(store.Load());
         store.SetString(S::GameMoney, "700");
         ASSERT_TRUE(store.Save());
       },
       SaveNotice::kRestoredKey, "ChineseSimplified", 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioOptions o;
    o.prepareSaveDir = [&](const std::string& dir) { c.damage(dir + "/settings.json"); };
    Scenario s(o);
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s));
    s.Frames(2);
    SaveNotice* notice = Notice(s);
    ASSERT_NE(notice, nullptr);
    framework::Language language{};
    // The restored language has to be in force before the texts are compared, because Dictionary()
    // looks the key up in the current language.
    ASSERT_TRUE(framework::TryParseLanguage(c.language, language));
    EXPECT_EQ(GameEntry::Localization()->GetLanguage(), language);
    EXPECT_EQ(notice->Shown(), Dictionary(c.key));
    // Needed beside the comparison above: if the lookup gave an empty text, two empty strings
    // would still be equal.
    EXPECT_FALSE(notice->Shown().empty());
    engine::GameObject* panel = s.Find("SaveNoticePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->ActiveInHierarchy());
    EXPECT_EQ(s.SettingInt(S::GameMoney), c.money);
    // Half a second past the display time, so the check does not fall on the very frame the notice
    // ends.
    s.Advance(SaveNotice::kShowSeconds + 0.5);
    EXPECT_TRUE(notice->Shown().empty()) << "it goes away by itself";
    EXPECT_FALSE(panel->ActiveInHierarchy());
  }
}

TEST(SaveScenario, ASaveFolderThatCanNotBeWrittenIsLoggedOnceAndToldOnce) {
  ScenarioOptions o;
  o.prepareSaveDir = [](const std::string& dir) {
    WriteSave(dir + "/settings.json", {{S::GameMoney, 50}});
    // The store's temporary file can not be created (as a read-only folder or a full disk refuse it).
    std::filesystem::create_directory(dir + "/settings.json.tmp");
  };
  Scenario s(o);
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(ReachReady(s));
  s.Frames(2);
  // The notice is up before the loop below has saved anything: a save made during the launch has
  // already failed.
  EXPECT_EQ(Notice(s)->Shown(), Dictionary(SaveNotice::kFailedKey));
  // A few runs' worth of saves: every coin and reward saves, and every one fails.
  for (int i = 0; i < 30; ++i) {
    // The amounts run from 100 to 129, and the last is the one expected in memory afterwards.
    GameEntry::Setting()->SetInt(S::GameMoney, 100 + i);
    GameEntry::Setting()->Save();
    s.Frames(1);
  }
  s.Advance(SaveNotice::kShowSeconds + 0.5);
  // One line in the log for all the failed saves, those of the launch and the 30 above together.
  EXPECT_EQ(s.LogCount("Can not save settings"), 1);
  EXPECT_TRUE(Notice(s)->Shown().empty()) << "told once, not again at each failed save";
  EXPECT_EQ(s.SettingInt(S::GameMoney), 129) << "the session goes on with its progress in memory";

  // Space comes back: the next save writes everything.
  std::filesystem::remove(s.SaveDir() + "/settings.json.tmp");
  GameEntry::Setting()->SetInt(S::GameMoney, 130);
  // No Save() comes between the new amount and this call, so Flush() itself has to bring 130 to
  // the disk.
  ASSERT_TRUE(GameEntry::Setting()->Flush());
  framework::SettingComponent r;
  r.SetFilePath(s.SaveDir() + "/settings.json");
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt(S::GameMoney), 130);
}
