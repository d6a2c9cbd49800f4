#include <gtest/gtest.h>

#include "engine/core/device.h"
#include "engine/scene/object_loader.h"
#include "engine/core/world.h"
#include "framework/base/base_component.h"
#include "framework/localization/localization_component.h"
#include "game/data/config_component.h"
#include "game/data/json_helper.h"
#include "game/data/xml_localization_helper.h"
#include "game/shell/game_entry.h"
#include "game/shell/procedures/procedure_change_scene.h"

using namespace Quellar;

TEST(DeviceModelConfig, FirstExactMatchWinsAndUnknownIsFastest) {
  DeviceModelConfig cfg;
  cfg.AddDeviceModel(DeviceModel("Phone A", "SM-G960F", QualityLevelType::Good));
  cfg.AddDeviceModel(DeviceModel("Phone A again", "SM-G960F", QualityLevelType::Fantastic));
  cfg.AddDeviceModel(DeviceModel("Tablet", "Pad-7", QualityLevelType::Simple));
  struct Case { const char* model; QualityLevelType level; };
  const Case cases[] = {{"SM-G960F", QualityLevelType::Good},
                        {"sm-g960f", QualityLevelType::Fastest},  // case-sensitive
                        {"Pad-7", QualityLevelType::Simple},
                        {"Unknown", QualityLevelType::Fastest}};
  for (const auto& c : cases) EXPECT_EQ(cfg.GetDefaultQualityLevel(c.model), c.level) << c.model;
  EXPECT_FALSE(cfg.RemoveDeviceModelAt(3));
  EXPECT_TRUE(cfg.RemoveDeviceModelAt(0));
  EXPECT_EQ(cfg.GetDefaultQualityLevel("SM-G960F"), QualityLevelType::Fantastic);
}

TEST(DeviceModelConfig, ADesktopNotListedTakesTheDesktopEntry) {
  DeviceModelConfig cfg;
  cfg.AddDeviceModel(DeviceModel("Desktop PC", engine::Device::kDesktopModel, QualityLevelType::Good));
  cfg.AddDeviceModel(DeviceModel("Slow VM", "Standard PC (Q35 + ICH9, 2009)", QualityLevelType::Fast));
  struct Case { const char* model; QualityLevelType level; };
  const Case cases[] = {{"OptiPlex 7090", QualityLevelType::Good},  // a desktop's product name
                        {"Standard PC (Q35 + ICH9, 2009)", QualityLevelType::Fast},
                        {"PC", QualityLevelType::Good}};
  for (const auto& c : cases) {
    engine::Device::SetModelForTests(c.model);
    EXPECT_EQ(cfg.GetDefaultQualityLevel(), c.level) << c.model;
  }
  engine::Device::SetModelForTests("");
  EXPECT_EQ(DeviceModelConfig().GetDefaultQualityLevel(), QualityLevelType::Fastest) << "an empty table";
}

TEST(JsonHelper, BuildInfoMapsKeysAndRejectsNonObjects) {
  auto full = JsonHelper::ToObject<BuildInfo>(R"({"GameVersion":"1.2.0","InternalVersion":7,"CheckVersionUrl":"x"})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->GameVersion, "1.2.0");
  EXPECT_EQ(full->InternalVersion, 7);
  auto empty = JsonHelper::ToObject<BuildInfo>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GameVersion, "");
  EXPECT_EQ(empty->InternalVersion, 0);
  EXPECT_FALSE(JsonHelper::ToObject<BuildInfo>("not json"));
  EXPECT_FALSE(JsonHelper::ToObject<BuildInfo>("[1,2]"));
  try {
    JsonHelper::ToObject("BuildInfo", "{}");
    FAIL();
  } catch (const engine::GameException& e) {
    EXPECT_STREQ(e.what(), "ToObject(Type objectType, string json)");
  }
}

namespace {
// A world with the services the configuration applies itself to.
struct ConfigFixture : ::testing::Test {
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::GameObject* root = world.CreateObject("Root");
  framework::BaseComponent* base = root->AddComponent<framework::BaseComponent>();
  framework::LocalizationComponent* loc = root->AddComponent<framework::LocalizationComponent>();
  ConfigComponent* config = root->AddComponent<ConfigComponent>();
  void SetUp() override {
    GameEntry::ResetForNewWorld();
    world.Step(0.02);  // GameEntry is not on this object: plug the two services in by hand
    GameEntryTestAccess::SetBase(base);
    GameEntryTestAccess::SetLocalization(loc);
    loc->SetLocalizationHelper(std::make_unique<XmlLocalizationHelper>());
    loc->SetLanguage(framework::Language::English);
  }
  void TearDown() override { GameEntry::ResetForNewWorld(); }
};
}  // namespace

TEST_F(ConfigFixture, BuildInfoSetsTheCoreVersions) {
  base->SetGameVersion("old");
  config->SetBuildInfoText(R"({"GameVersion":"2.0.1","InternalVersion":12})");
  config->InitBuildInfo();
  EXPECT_EQ(base->GameVersion(), "2.0.1");
  EXPECT_EQ(base->InternalApplicationVersion(), 12);
  config->SetBuildInfoText("{}");
  config->InitBuildInfo();
  EXPECT_EQ(base->GameVersion(), "");
  EXPECT_EQ(base->InternalApplicationVersion(), 0);
  config->SetBuildInfoText("oops");
  config->InitBuildInfo();  // logged, versions untouched
  EXPECT_EQ(base->GameVersion(), "");
}

TEST_F(ConfigFixture, DictionaryReadsOnlyTheCurrentLanguageAndStopsAtADuplicate) {
  XmlLocalizationHelper helper;
  const char* xml = R"(<Dictionaries>
    <Dictionary Language="Korean"><String Key="Hello" Value="annyeong"/></Dictionary>
    <Other/>
    <Dictionary Language="English">
      <String Key="Hello" Value="Hello"/>
      <Note Key="Skip" Value="me"/>
      <String Key="Bye" Value="Bye {0}"/>
    </Dictionary></Dictionaries>)";
  EXPECT_TRUE(loc->ParseDictionary(xml));
  EXPECT_EQ(loc->GetString("Hello"), "Hello");
  EXPECT_EQ(loc->GetString("Bye", "Ann"), "Bye Ann");
  EXPECT_FALSE(loc->HasRawString("Skip"));

  const char* dup = R"(<Dictionaries><Dictionary Language="English">
      <String Key="First" Value="1"/><String Key="Hello" Value="again"/><String Key="After" Value="3"/>
    </Dictionary></Dictionaries>)";
  EXPECT_FALSE(loc->ParseDictionary(dup));
  EXPECT_TRUE(loc->HasRawString("First"));
  EXPECT_FALSE(loc->HasRawString("After"));
  EXPECT_FALSE(loc->ParseDictionary("<Dictionaries><Dictionary"));  // malformed: a failed parse, no crash
}

TEST(ConfigComponent, ShippedConfigurationLoadsEveryField) {
  engine::World world{std::make_unique<engine::TestClock>()};
  engine::ObjectLoader::SetContentRoot(QUELLAR_CONTENT_DIR);
  auto* config = world.CreateObject("Config")->AddComponent<ConfigComponent>();
  ASSERT_TRUE(config->LoadFromFile("Assets/GameMain/Configs/Config.json"));
  for (const std::string* f : {&config->ForceCalculator(), &config->ForceMoneyCalculator(), &config->DragAirCalculator(),
                               &config->DragMoneyCalculator(), &config->OilCalculator(), &config->BouncinessCalculator(),
                               &config->OilMoneyCalculator(), &config->OffLineCalculator(),
                               &config->OffLineMoneyCalculator(), &config->RunGetMoneyCalculator()})
    EXPECT_FALSE(f->empty());
  EXPECT_GE(config->SpeedUpV().size(), 10u);
  EXPECT_GT(config->LoopMapSize(), 0);
  EXPECT_TRUE(config->BuildInfo() == std::nullopt);  // applied only by InitBuildInfo
  EXPECT_FALSE(config->LoadFromFile("Assets/GameMain/Configs/Missing.json"));
}

TEST(ProcedureChangeScene, SegmentCountFollowsTheNextLevel) {
  struct Case { int loop, exp, n; };
  const Case cases[] = {{8, 2400, 4}, {8, 9000, 8}, {8, 499, 0}, {8, 500, 1}, {3, 100000, 3}, {8, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ProcedureChangeScene::SegmentCount(c.loop, c.exp), c.n) << c.exp;
}
