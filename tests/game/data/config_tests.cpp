/*
 * Checks how configuration data enters the game: device quality tables, JSON build information,
 * XML dictionaries and the configuration file itself. Files are read relative to a static content
 * root, which the file fixture points at a scratch folder and later puts back. Its tests separate
 * two kinds of bad input: a value of the wrong type or range costs only its own key, while text
 * that cannot be read as a whole costs the entire load. Either way one log line must name the
 * file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/device.h"
#include "engine/core/log.h"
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
  // Stays hidden behind the first entry for the same model and takes over only when that one is
  // removed below.
  cfg.AddDeviceModel(DeviceModel("Phone A again", "SM-G960F", QualityLevelType::Fantastic));
  cfg.AddDeviceModel(DeviceModel("Tablet", "Pad-7", QualityLevelType::Simple));
  struct Case { const char* model; QualityLevelType level; };
  const Case cases[] = {{"SM-G960F", QualityLevelType::Good},
                        {"sm-g960f", QualityLevelType::Fastest},  // case-sensitive
                        {"Pad-7", QualityLevelType::Simple},
                        {"Unknown", QualityLevelType::Fastest}};
  for (const auto& c : cases) EXPECT_EQ(cfg.GetDefaultQualityLevel(c.model), c.level) << c.model;
  // Three entries have indexes 0 to 2, so 3 is out of range and is refused.
  EXPECT_FALSE(cfg.RemoveDeviceModelAt(3));
  EXPECT_TRUE(cfg.RemoveDeviceModelAt(0));
  EXPECT_EQ(cfg.GetDefaultQualityLevel("SM-G960F"), QualityLevelType::Fantastic);
}

TEST(DeviceModelConfig, ADesktopNotListedTakesTheDesktopEntry) {
  DeviceModelConfig cfg;
  // Serves as the fallback for a desktop whose product name is not listed; an exact entry, such as
  // the Slow VM one, still wins over it.
  cfg.AddDeviceModel(DeviceModel("Desktop PC", engine::Device::kDesktopModel, QualityLevelType::Good));
  cfg.AddDeviceModel(DeviceModel("Slow VM", "Standard PC (Q35 + ICH9, 2009)", QualityLevelType::Fast));
  struct Case { const char* model; QualityLevelType level; };
  const Case cases[] = {{"OptiPlex 7090", QualityLevelType::Good},  // a desktop's product name
                        {"Standard PC (Q35 + ICH9, 2009)", QualityLevelType::Fast},
                        {"PC", QualityLevelType::Good}};
  for (const auto& c : cases) {
    // The call without an argument takes the model from Device. This setting is static, so it
    // lasts until it is set again.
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
  // An object without the keys is still valid and leaves the defaults, an empty string and 0. Text
  // that is not JSON, or JSON that is not an object, gives no result at all.
  auto empty = JsonHelper::ToObject<BuildInfo>("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GameVersion, "");
  EXPECT_EQ(empty->InternalVersion, 0);
  EXPECT_FALSE(JsonHelper::ToObject<BuildInfo>("not json"));
  EXPECT_FALSE(JsonHelper::ToObject<BuildInfo>("[1,2]"));
  try {
    // This form takes the type by name and is expected to throw even for valid JSON, with its own
    // signature as the message. FAIL is reached only if it returns.
    JsonHelper::ToObject("BuildInfo", "{}");
    FAIL();
  } catch (const engine::GameException& e) {
    EXPECT_STREQ(e.what(), "ToObject(Type objectType, string json)");
  }
}

namespace {
// A world with the services the configuration applies itself to.
struct ConfigFixture : ::testing::Test {
  // Members are initialised in declaration order, so the world must come before the objects and
  // components made from it.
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
  // Runs before the members are destroyed, so GameEntry is reset while the components plugged into
  // it still exist.
  void TearDown() override { GameEntry::ResetForNewWorld(); }
};
}  // namespace

TEST_F(ConfigFixture, BuildInfoSetsTheCoreVersions) {
  base->SetGameVersion("old");
  config->SetBuildInfoText(R"({"GameVersion":"2.0.1","InternalVersion":12})");
  config->InitBuildInfo();
  EXPECT_EQ(base->GameVersion(), "2.0.1");
  EXPECT_EQ(base->InternalApplicationVersion(), 12);
  // An empty object is valid build information, so it overwrites the earlier 2.0.1 and 12 with the
  // defaults.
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
  // Hello appears under two languages, but only the English block is read, so it is no duplicate
  // here. Inside that block the Note element is skipped although it carries a Key and a Value.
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

  // Hello is already loaded from the first text, so duplicates count across calls. Parsing stops
  // there: First was added before it and stays, After is not reached.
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
  // Only the presence of each formula is checked, so the shipped expressions can be tuned without
  // touching this test.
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
  // The rows fit exp / 500 rounded down and capped at loop: 499 gives 0, 500 gives 1 and 2400
  // gives 4, while 9000 would give 18 and is held at 8.
  const Case cases[] = {{8, 2400, 4}, {8, 9000, 8}, {8, 499, 0}, {8, 500, 1}, {3, 100000, 3}, {8, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ProcedureChangeScene::SegmentCount(c.loop, c.exp), c.n) << c.exp;
}

namespace {
// A scratch content folder with one configuration file, and the errors logged while it loads.
struct ConfigFileFixture : ::testing::Test {
  engine::World world{std::make_unique<engine::TestClock>()};
  ConfigComponent* config = world.CreateObject("Config")->AddComponent<ConfigComponent>();
  // The process id keeps test processes that run side by side out of each other's folder, which
  // TearDown deletes.
  std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / ("quellar_config_tests_" + std::to_string(::getpid()));
  // Read during construction, before SetUp changes the root, so TearDown can restore it.
  std::string previousRoot = engine::ObjectLoader::ContentRoot();
  std::vector<std::string> errors;
  int sink = 0;

  void SetUp() override {
    std::filesystem::create_directories(dir / "Configs");
    engine::ObjectLoader::SetContentRoot(dir.string());
    // The sink captures this fixture, so TearDown must remove it before the object goes away.
    // Lines below Warning are ignored, which lets the tests count problems exactly.
    sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) errors.push_back(line);
    });
  }
  void TearDown() override {
    engine::Log::RemoveSink(sink);
    engine::ObjectLoader::SetContentRoot(previousRoot);
    std::filesystem::remove_all(dir);
  }
  bool Load(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the load reads it. Opening it this way also replaces the previous contents.
    std::ofstream(dir / "Configs/Config.json") << text;
    errors.clear();
    return config->LoadFromFile("Configs/Config.json");
  }
};
}  // namespace

TEST_F(ConfigFileFixture, ValuesOutOfRangeAreNamedAndTheDefaultKept) {
  struct Case {
    const char* json;
    const char* key;
  };
  // 3e38 still fits a float, whose limit is about 3.4e38, so it is the key's own range that
  // refuses it. A string such as "8" is not converted to a number, and one bad element, such as
  // -80, makes the whole list invalid.
  const Case cases[] = {
      {R"({"loopMapSize": 2000000000})", "loopMapSize"},
      {R"({"loopMapSize": 0})", "loopMapSize"},
      {R"({"loopMapSize": 8.5})", "loopMapSize"},
      {R"({"loopMapSize": 1e20})", "loopMapSize"},
      {R"({"loopMapSize": "8"})", "loopMapSize"},
      {R"({"cameraDis": -5})", "cameraDis"},
      {R"({"maxHight": 0})", "maxHight"},
      {R"({"defZYAngle": 3e38})", "defZYAngle"},
      {R"({"defCarPosition": [0, 1e30, 70]})", "defCarPosition"},
      {R"({"defCameraPosition": [0, 5]})", "defCameraPosition"},
      {R"({"speedUpV": [60, -80, 100]})", "speedUpV"},
      {R"({"speedUpV": []})", "speedUpV"},
      {R"({"forceMoneyCalculator": 12})", "forceMoneyCalculator"},
      {R"({"deviceModels": [{"modelName": "PC", "qualityLevel": 1e20}]})", "qualityLevel"},
  };
  // One component loads all rows in turn, so the checks after the loop cover the combined effect
  // of every row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    ASSERT_TRUE(Load(c.json));  // the rest of the file still applies
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Configs/Config.json'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::string("'") + c.key + "'"), std::string::npos) << errors[0];
  }
  // Nothing above changed a value.
  EXPECT_EQ(config->LoopMapSize(), 8);
  EXPECT_EQ(config->CameraDis(), 30.0f);
  EXPECT_EQ(config->MaxHight(), 100.0f);
  EXPECT_EQ(config->DefZYAngle(), 45.0f);
  EXPECT_EQ(config->DefCarPosition(), engine::Vector3(0.0f));
  EXPECT_EQ(config->SpeedUpV(), (std::vector<float>{200, 200, 200}));
  EXPECT_EQ(config->ForceMoneyCalculator(), "");
  EXPECT_EQ(config->DeviceModelConfig().GetDefaultQualityLevel("PC"), QualityLevelType::Fastest);

  // Good values beside a bad one still load.
  ASSERT_TRUE(Load(R"({"loopMapSize": 64, "cameraDis": 1e9, "speedUpV": [1, 2], "defZYAngle": 30})"));
  // Only cameraDis is refused here. A valid list replaces the default entirely, so speedUpV goes
  // from three elements to two.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(config->LoopMapSize(), 64);
  EXPECT_EQ(config->DefZYAngle(), 30.0f);
  EXPECT_EQ(config->SpeedUpV(), (std::vector<float>{1, 2}));
  EXPECT_EQ(config->Source(), "Configs/Config.json");
}

TEST_F(ConfigFileFixture, UnreadableFilesAreNamedAndChangeNothing) {
  // 1e400 overflows a double and 4e38 a float, and each refuses the whole file, unlike the 1e20
  // above, which costs just its key. The last two are valid JSON that is not an object, and text
  // that breaks off.
  for (const char* text : {R"({"loopMapSize": 1e400})", R"({"cameraDis": 4e38})", "[1, 2]", "{"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Load(text));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Configs/Config.json"), std::string::npos) << errors[0];
  }
  EXPECT_EQ(config->LoopMapSize(), 8);
  EXPECT_EQ(config->CameraDis(), 30.0f);
}
