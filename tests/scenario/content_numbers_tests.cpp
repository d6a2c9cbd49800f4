// The shipped game with a damaged Config.json: values out of range, prices below zero or beyond any
// number, formulas that give NaN. The game still reaches its ready screen with the main form, each
// bad value is an error naming the file and the key, and no purchase ever adds money.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/ui/text.h"
#include "framework/ui/ui_component.h"
#include "game/data/config_component.h"
#include "game/shell/constant.h"
#include "game/shell/game_app.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"
#include "tests/scenario/autoplay.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;
namespace fs = std::filesystem;

namespace {

MenuForm* Menu() { return dynamic_cast<MenuForm*>(UIExtension::GetUIForm(GameEntry::UI(), UIFormId::MenuForm)); }
ProcedureReady* Ready() {
  auto* p = GameEntry::Procedure();
  return p ? dynamic_cast<ProcedureReady*>(p->CurrentProcedure()) : nullptr;
}

// A copy of the shipped content with some keys of Config.json replaced.
class DamagedConfig : public Quellar::testing::ContentCopy {
 public:
  explicit DamagedConfig(const nlohmann::json& changes) {
    const fs::path file = Path() / "Assets/GameMain/Configs/Config.json";
    nlohmann::json config = nlohmann::json::parse(std::ifstream(file));
    for (auto& [key, value] : changes.items()) config[key] = value;
    std::ofstream(file) << config.dump(1);
  }
};

}  // namespace

TEST(ContentNumbersScenario, ADamagedConfigurationIsNamedAndTheGameStillPlays) {
  DamagedConfig content(nlohmann::json{
      {"loopMapSize", 2000000000},           // asked for 16 GB
      {"defZYAngle", 1e30},                  // no launch elevation
      {"forceMoneyCalculator", "-1500"},     // a purchase that pays the player
      {"dragMoneyCalculator", "Pow(10,400)"},  // no price at all
      {"oilMoneyCalculator", "Pow(10,30)"},  // beyond any balance
      {"oilCalculator", "Sqrt(-1)"},         // endless fuel
  });
  Quellar::testing::ScenarioOptions o;
  o.contentDir = content.Dir();
  Scenario s(o);
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, 20.0)) << s.CurrentProcedureName();
  ASSERT_TRUE(s.RunUntil([&] { return Menu() != nullptr && Ready()->CanStart(); }, 10.0));

  // Range checks at load: named, and the shipped defaults are used.
  const std::string file = "'Assets/GameMain/Configs/Config.json'";
  for (const char* key : {"loopMapSize", "defZYAngle"}) {
    const int line = s.LogIndexOf(file + " key '" + key + "'");
    EXPECT_GE(line, 0) << key;
  }
  EXPECT_EQ(GameEntry::Config()->LoopMapSize(), 8);
  EXPECT_EQ(GameEntry::Config()->DefZYAngle(), 45.0f);

  // Prices: below zero is free, a price that can not be computed is named with its key and file.
  MenuForm* menu = Menu();
  EXPECT_EQ(menu->GetObj("StrNeedGold")->GetComponent<engine::Text>()->GetText(), "0");
  EXPECT_GE(s.LogIndexOf("Price formula 'dragMoneyCalculator' in 'Assets/GameMain/Configs/Config.json'"), 0);
  const int money = s.SettingInt(Constant::Setting::GameMoney, 0);
  for (int i = 0; i < 3; ++i) menu->OnAddForceButtonClick(true);
  menu->OnDragButtonClick(true);
  menu->OnAddOilButtonClick(true);
  s.Frames(5);
  EXPECT_EQ(s.SettingInt(Constant::Setting::GameMoney, 0), money) << "free upgrades cost nothing, and pay nothing";
  EXPECT_EQ(s.SettingInt(Constant::Setting::ForceLevel, 0), 3);
  EXPECT_EQ(s.SettingInt(Constant::Setting::DragLevel, 0), 0) << "an upgrade without a price is not sold";
  EXPECT_EQ(s.SettingInt(Constant::Setting::OilLevel, 0), 0);

  s.Shutdown();
}

// The bot plays whole runs on it: the fuel formula is an error naming its key, the runs still end
// (no endless fuel), and the negative price never stops the bot or pays it.
TEST(ContentNumbersScenario, TheBotPlaysWholeRunsOnADamagedConfiguration) {
  DamagedConfig content(nlohmann::json{{"forceMoneyCalculator", "-1500*[ForceLevel]-1"},
                                       {"oilCalculator", "Sqrt(-1)"}});
  Quellar::testing::ScenarioOptions o;
  o.contentDir = content.Dir();
  Scenario s(o);
  ASSERT_TRUE(s.Boot());
  auto bot = InstallBot(s, 2);
  ASSERT_TRUE(s.RunUntil([&] { return bot->Finished(); }, 600.0)) << bot->Summary();
  EXPECT_TRUE(s.LogContains("Formula oilCalculator 'Sqrt(-1)' can not be evaluated"));
  for (const auto& run : bot->Runs()) EXPECT_GE(run.moneyAfter, 0);
  EXPECT_GE(s.SettingInt(Constant::Setting::ForceLevel, 0), 1) << "the free Force level was bought";
  s.Shutdown();
}

// A launch force or fuel formula that can not be evaluated is an error naming its key; the run then
// uses the shipped formulas' level-0 values, so a new player's first run goes exactly as far as on
// the intact configuration.
TEST(ContentNumbersScenario, ABrokenForceOrFuelFormulaDrivesLikeLevelZero) {
  auto firstRun = [](const nlohmann::json& changes) {
    DamagedConfig content(changes);
    Quellar::testing::ScenarioOptions o;
    o.contentDir = content.Dir();
    Scenario s(o);
    if (!s.Boot()) return std::make_pair(-1, std::vector<std::string>{});
    auto bot = InstallBot(s, 1);
    if (!s.RunUntil([&] { return bot->Finished(); }, 300.0)) return std::make_pair(-2, s.Errors());
    auto result = std::make_pair(bot->Runs().front().distance, s.Errors());
    s.Shutdown();
    return result;
  };
  const int intact = firstRun(nlohmann::json::object()).first;
  ASSERT_GT(intact, 150);
  struct Case {
    const char* key;
    const char* formula;
  } cases[] = {{"forceCalculator", "Sqrt(-1)"}, {"forceCalculator", "[NoSuchLevel]*"}, {"oilCalculator", "1/0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.formula);
    auto [distance, errors] = firstRun(nlohmann::json{{c.key, c.formula}});
    EXPECT_EQ(distance, intact);
    bool named = false;
    for (const auto& e : errors) named = named || e.find(std::string("Formula ") + c.key) != std::string::npos;
    EXPECT_TRUE(named) << "the error names " << c.key;
  }
}
