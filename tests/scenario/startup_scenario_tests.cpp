// Launch to the ready screen, headless, through the real start scene and content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/content_file.h"
#include "engine/core/device.h"
#include "engine/core/world.h"
#include "engine/debug/debug_console.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_quality.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_collector.h"
#include "framework/debugger/debugger_component.h"
#include "framework/entity/entity_component.h"
#include "framework/event/event_component.h"
#include "framework/resource/resource_component.h"
#include "framework/scene/scene_component.h"
#include "framework/setting/setting_component.h"
#include "game/data/config_component.h"
#include "game/data/sound_extension.h"
#include "game/dialogs/get_money_dialog_from.h"
#include "game/run/entity_data.h"
#include "game/run/entity_extension.h"
#include "game/shell/constant.h"
#include "game/shell/procedures/procedure_change_scene.h"
#include "game/shell/procedures/procedure_preload.h"
#include "game/shell/procedures/procedure_ready.h"
#include "game/shell/quality_debugger_window.h"
#include "game/ui/ugui_form.h"
#include "tests/scenario/harness.h"

using namespace Quellar;
using Quellar::testing::Scenario;

namespace {
constexpr double kBootSeconds = 20.0;

bool ReachReady(Scenario& s) { return s.RunUntil([&] { return s.InProcedure<ProcedureReady>(); }, kBootSeconds); }

// What keeps a player from reading `label`: "" when it is drawn opaque enough and nothing drawn after
// it lies over it, else what is in the way.
std::string WhatHides(engine::World& world, engine::GameObject* label) {
  const auto ui = engine::CollectUI(world);
  auto at = std::find_if(ui.begin(), ui.end(), [&](const engine::UIElement& e) { return e.object == label; });
  if (at == ui.end()) return "not drawn";
  if (at->graphic->DrawColor().a * at->groupAlpha < 0.5f) return "faint";
  const engine::Rect r = label->GetComponent<engine::RectTransform>()->ScreenRect();
  for (auto it = at + 1; it != ui.end(); ++it) {
    if (it->graphic->DrawColor().a * it->groupAlpha < 0.1f) continue;
    const auto* rect = it->object->GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const engine::Rect o = rect->ScreenRect();
    if (o.x < r.xMax() && o.xMax() > r.x && o.y < r.yMax() && o.yMax() > r.y) return it->object->Name();
  }
  return "";
}

// A copy of the shipped content with something broken in it.
struct BrokenContent : Quellar::testing::ContentCopy {
  explicit BrokenContent(const std::function<void(const std::filesystem::path&)>& breakIt) { breakIt(Path()); }
};
}  // namespace

TEST(StartupScenario, FreshLaunchReachesReadyWithTheStartupLogInOrder) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  s.Frames(1);
  // The car: shown and hidden once by the preload (to load its asset), shown again by the ready screen.
  std::vector<std::string> carEvents;
  GameEntry::Event()->AddObserver([&](engine::Component*, const framework::GameEventArgs& e) {
    if (e.Id() == framework::ShowEntitySuccessEventArgs::EventId &&
        static_cast<const framework::ShowEntitySuccessEventArgs&>(e).EntityLogicTypeName() == "Quellar.Car")
      carEvents.push_back(s.InProcedure<ProcedurePreload>() ? "shown in preload" : "shown later");
    if (e.Id() == framework::HideEntityCompleteEventArgs::EventId) carEvents.push_back("hidden");
  });
  ASSERT_TRUE(ReachReady(s)) << "stuck in " << s.CurrentProcedureName();
  s.Frames(5);
  EXPECT_EQ(carEvents, (std::vector<std::string>{"shown in preload", "hidden", "shown later"}));
  EXPECT_TRUE(s.Errors().empty()) << s.Errors().front();

  // The lines of the start-up, in their order.
  const std::vector<std::string> ordered = {
      "Init language settings complete, current language is 'English'.",
      "Init current variant complete.",
      "Init quality settings complete.",
      "Init sound settings complete.",
      "Init resource complete.",
      "Load data table 'Entity' OK.",
      "Load scene 'Assets/GameMain/Scenes/Main.scene' OK.",
  };
  int at = 0;
  for (const auto& line : ordered) {
    int found = s.LogIndexOf(line, at);
    ASSERT_GE(found, 0) << "missing or out of order: " << line;
    at = found;
  }
  for (const char* table : {"Entity", "Music", "Scene", "Sound", "UIForm", "UISound", "Level", "Car", "Challenge"})
    EXPECT_EQ(s.LogCount(std::string("Load data table '") + table + "' OK."), 1) << table;
  EXPECT_EQ(s.LogCount("Load dictionary 'Default' OK."), 1);
  EXPECT_EQ(s.LogCount("Load font 'MainFont' OK."), 1);
  // A first player (level 1) loads the ground, Ground0, the segments of level 2 and the main scene.
  EXPECT_GE(s.LogCount("Load scene '"), 3);

  // The sound settings exist after launch, with their defaults.
  for (const char* g : {"Music", "Sound", "UISound"}) {
    EXPECT_TRUE(s.HasSetting(Constant::Setting::Muted(g))) << g;
    EXPECT_TRUE(s.HasSetting(Constant::Setting::Volume(g))) << g;
    EXPECT_FALSE(s.SettingBool(Constant::Setting::Muted(g), true)) << g;
  }
  EXPECT_FLOAT_EQ(s.SettingFloat(Constant::Setting::Volume("Music")), 0.3f);
  EXPECT_FLOAT_EQ(s.SettingFloat(Constant::Setting::Volume("Sound")), 1.0f);

  // The loading analytics: one 70000 event per finished scene, the last at 100 percent.
  std::vector<std::string> progress;
  for (const auto& call : s.Native().CallsTo("onEvent"))
    if (call.Text().find("70000") != std::string::npos) progress.push_back(call.Text());
  ASSERT_FALSE(progress.empty());
  EXPECT_NE(progress.back().find("\"100\""), std::string::npos) << progress.back();
  EXPECT_EQ(s.Native().Count("hideLogo"), 1);
  EXPECT_EQ(s.Find("Logo"), nullptr);

  // The first car is always owned and the first launch is flagged.
  EXPECT_EQ(s.SettingInt(Constant::Setting::CarId(10001)), 1);
  EXPECT_TRUE(s.DataNodeBool(Constant::Setting::FirstGameNode));
}

TEST(StartupScenario, LoadingBarFillsScenePerScene) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  std::vector<float> fills;
  ASSERT_TRUE(s.RunUntil([&] {
    if (auto* bar = s.World().FindIncludingInactive("Loading2"))
      if (auto* img = bar->GetComponent<engine::Image>())
        if (fills.empty() || fills.back() != img->FillAmount()) fills.push_back(img->FillAmount());
    return s.InProcedure<ProcedureReady>();
  }, kBootSeconds));
  ASSERT_FALSE(fills.empty());
  for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "the bar never moves back";
  EXPECT_FLOAT_EQ(fills.back(), 1.0f);
}

TEST(StartupScenario, SecondLaunchIsNotTheFirstGame) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(ReachReady(s));
  EXPECT_TRUE(s.DataNodeBool(Constant::Setting::FirstGameNode));
  ASSERT_TRUE(s.Relaunch());
  ASSERT_TRUE(ReachReady(s));
  EXPECT_FALSE(s.DataNodeBool(Constant::Setting::FirstGameNode));
}

// Nothing of a world that has gone is kept for the next one: its main font, its music, its entity
// serials and the reward dialog's count end with it, and a second world in the same process starts
// exactly as the first did.
TEST(StartupScenario, ASecondWorldInTheSameProcessStartsLikeTheFirst) {
  int serialAtReady[2] = {0, 0};
  for (int world = 0; world < 2; ++world) {
    SCOPED_TRACE(world);
    Scenario s;
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s));
    ASSERT_NE(UGuiForm::MainFont(), nullptr);
    serialAtReady[world] = EntityExtension::SerialIdForTests();
    GetMoneyDialogFrom::doubleTimes = 7;  // as after a long session
    s.Shutdown();
    EXPECT_EQ(UGuiForm::MainFont(), nullptr);
    EXPECT_TRUE(UGuiForm::MainFontPath().empty());
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
    EXPECT_EQ(EntityExtension::SerialIdForTests(), 0);
    EXPECT_EQ(GetMoneyDialogFrom::doubleTimes, 0);
  }
  EXPECT_LT(serialAtReady[0], 0) << "the ready screen shows entities";
  EXPECT_EQ(serialAtReady[1], serialAtReady[0]);
}

TEST(StartupScenario, SavedLanguageFallsBackOrSelectsItsVariant) {
  struct Case {
    const char* saved;
    const char* expectedLanguage;
    const char* expectedVariant;
    const char* savedAfter;
  };
  const Case cases[] = {
      {"French", "English", "en-us", "English"},
      {"Korean", "Korean", "ko-kr", "Korean"},
      {"not a language", "English", "en-us", "not a language"},
      {"ChineseTraditional", "ChineseTraditional", "zh-tw", "ChineseTraditional"},
  };
  for (const auto& c : cases) {
    Scenario s;
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s));
    GameEntry::Setting()->SetString(Constant::Setting::Language, c.saved);
    GameEntry::Setting()->Save();
    ASSERT_TRUE(s.Relaunch());
    ASSERT_TRUE(ReachReady(s)) << c.saved;
    EXPECT_TRUE(s.LogContains(std::string("current language is '") + c.expectedLanguage + "'")) << c.saved;
    EXPECT_EQ(GameEntry::Resource()->CurrentVariant(), c.expectedVariant) << c.saved;
    EXPECT_EQ(s.SettingString(Constant::Setting::Language), c.savedAfter) << c.saved;
  }
}

TEST(StartupScenario, LoadFailuresAreReportedOnScreenAndTheGameWaits) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& content)> breakIt;
    const char* logged;     // the error line
    const char* mentions;   // also named in it
  };
  const std::vector<Case> cases = {
      {"bad Car row",
       [](const fs::path& c) {
         std::ofstream(c / "Assets/GameMain/DataTables/Car.txt", std::ios::app)
             << "\t10999\tmaybe\t0\tBroken\tRookie\t1\t1\t1\t\t1\t1\tFlyWave\tbad bool\n";
       },
       "Can not load data table 'Car'", "line"},
      {"missing Music table", [](const fs::path& c) { fs::remove(c / "Assets/GameMain/DataTables/Music.txt"); },
       "Can not load data table 'Music'", "Music.txt"},
      {"malformed dictionary",
       [](const fs::path& c) {
         std::ofstream(c / "Assets/GameMain/Localization/English/Dictionaries/Default.xml") << "<Dictionaries><Dict";
       },
       "Can not load dictionary 'Default'", "Default.xml"},
      {"missing font", [](const fs::path& c) { fs::remove(c / "Assets/GameMain/Localization/English/Fonts/MainFont.ttf"); },
       "Can not load font 'MainFont'", "MainFont.ttf"},
  };
  for (const auto& c : cases) {
    Quellar::testing::ContentCopy copy;
    const fs::path& content = copy.Path();
    c.breakIt(content);
    Quellar::testing::ScenarioOptions o;
    o.contentDir = copy.Dir();
    Scenario s(o);
    ASSERT_TRUE(s.Boot()) << c.name;
    s.Advance(5.0);
    EXPECT_TRUE(s.InProcedure<ProcedurePreload>()) << c.name << ": " << s.CurrentProcedureName();
    int line = s.LogIndexOf(c.logged);
    ASSERT_GE(line, 0) << c.name;
    EXPECT_NE(s.Log()[static_cast<size_t>(line)].find(c.mentions), std::string::npos) << s.Log()[line];
    // The loading screen says so instead of sitting silent.
    auto* label = s.Find("LoadingText");
    ASSERT_NE(label, nullptr) << c.name;
    EXPECT_NE(label->GetComponent<engine::Text>()->GetText().find("could not finish loading"), std::string::npos)
        << c.name;
    s.Shutdown();
  }
}

TEST(StartupScenario, DesktopServiceRecordsTheLoadingAnalytics) {
  Quellar::testing::ScenarioOptions o;
  o.desktopNative = true;
  Scenario s(o);
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(ReachReady(s));
  s.Shutdown();
  std::ifstream in(s.SaveDir() + "/analytics.jsonl");
  ASSERT_TRUE(in) << "no analytics.jsonl in " << s.SaveDir();
  std::vector<std::string> percents;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || j.value("call", "") != "onEvent") continue;
    const auto& args = j["args"];
    if (args.size() == 2 && args[0] == 70000) percents.push_back(args[1].get<std::string>());
  }
  // Three scenes for a first player: a third, two thirds, all.
  EXPECT_EQ(percents, (std::vector<std::string>{"33", "66", "100"}));
}

TEST(StartupScenario, DesktopLogoGivesWayToTheLoadingErrorWhenLoadingStops) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& content)> breakIt;
    const char* shown;  // named in the message on screen
  };
  const std::vector<Case> cases = {
      {"bad Car row",
       [](const fs::path& c) {
         std::ofstream(c / "Assets/GameMain/DataTables/Car.txt", std::ios::app)
             << "\t10999\tmaybe\t0\tBroken\tRookie\t1\t1\t1\t\t1\t1\tFlyWave\tbad bool\n";
       },
       "data table 'Car'"},
      {"unreadable ground scene",
       [](const fs::path& c) { std::ofstream(c / "Assets/GameMain/Scenes/Ground0.scene") << "{ \"name\": "; },
       "Ground0.scene"},
  };
  for (const auto& c : cases) {
    BrokenContent content(c.breakIt);
    Quellar::testing::ScenarioOptions o;
    o.contentDir = content.Dir();
    o.desktopNative = true;
    o.desktopOverlay = true;
    Scenario s(o);
    ASSERT_TRUE(s.Boot()) << c.name;
    // Well before the service would drop a forgotten logo by itself.
    s.Advance(5.0);
    ASSERT_NE(s.Desktop(), nullptr);
    EXPECT_FALSE(s.InProcedure<ProcedureReady>()) << c.name;
    EXPECT_FALSE(s.Desktop()->LogoVisible()) << c.name;
    auto* label = s.Find("LoadingText");
    ASSERT_NE(label, nullptr) << c.name;
    const std::string text = label->GetComponent<engine::Text>()->GetText();
    EXPECT_NE(text.find("could not finish loading"), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find(c.shown), std::string::npos) << c.name << ": " << text;
    EXPECT_EQ(WhatHides(s.World(), label), "") << c.name;
  }
}

TEST(StartupScenario, DesktopLogoCoversTheLoadingScreenUntilScenesLoad) {
  // The other side of the rule: while loading goes on, the logo stays over the loading screen.
  Quellar::testing::ScenarioOptions o;
  o.desktopNative = true;
  o.desktopOverlay = true;
  Scenario s(o);
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(s.RunUntil([&] { return s.InProcedure<ProcedurePreload>(); }, kBootSeconds));
  s.Frames(1);
  EXPECT_TRUE(s.Desktop()->LogoVisible());
  EXPECT_EQ(WhatHides(s.World(), s.Find("LoadingText")), "Logo");
  ASSERT_TRUE(ReachReady(s));
  EXPECT_FALSE(s.Desktop()->LogoVisible());
  EXPECT_TRUE(s.Errors().empty()) << s.Errors().front();
}

TEST(StartupScenario, SavedCarWithoutATableRowStartsWithTheFirstCar) {
  for (int saved : {10999, 0}) {
    Scenario s;
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s));
    GameEntry::Setting()->SetInt(Constant::Setting::UserCarId, saved);
    GameEntry::Setting()->Save();
    ASSERT_TRUE(s.Relaunch());
    s.Frames(1);
    std::vector<int> carTypes;
    GameEntry::Event()->AddObserver([&](engine::Component*, const framework::GameEventArgs& e) {
      if (e.Id() != framework::ShowEntitySuccessEventArgs::EventId) return;
      const auto& shown = static_cast<const framework::ShowEntitySuccessEventArgs&>(e);
      if (shown.EntityLogicTypeName() != "Quellar.Car") return;
      if (const auto* data = std::any_cast<std::shared_ptr<EntityData>>(&shown.UserData()))
        carTypes.push_back((*data)->TypeId());
    });
    ASSERT_TRUE(ReachReady(s)) << saved << ": stuck in " << s.CurrentProcedureName();
    s.Frames(5);
    // Loaded once by the preload, placed by the ready screen: both the first car.
    EXPECT_EQ(carTypes, (std::vector<int>{10001, 10001})) << saved;
    const std::string named = "'" + std::to_string(saved) + "' has no row in the Car table";
    EXPECT_EQ(s.LogCount(named), 2) << saved;  // the preload and the ready screen each say so
  }
}

TEST(StartupScenario, ConsoleOpensWithEveryWindowAndAQualityChosenThereIsKept) {
  Scenario s;
  ASSERT_TRUE(s.Boot());
  ASSERT_TRUE(ReachReady(s));
  auto* debugger = GameEntry::Debugger();
  // What F1 does in a window: open the engine's console. The framework's debugger follows it.
  engine::DebugConsole::SetOpen(true);
  s.Frames(1);
  EXPECT_TRUE(debugger->ActiveWindow());
  const auto titles = engine::DebugConsole::WindowTitles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), std::string("Debugger")), 1);
  std::vector<std::string> tabs;
  debugger->DrawAll([&](const std::string& path, const std::function<void()>&) { tabs.push_back(path); }, true);
  EXPECT_EQ(tabs, (std::vector<std::string>{"GameDebug", "Quality", "Replay"}));
  engine::DebugConsole::SetOpen(false);
  s.Frames(1);
  EXPECT_FALSE(debugger->ActiveWindow());

  // The level picked in the "Quality" window applies at once and again at the next launch.
  for (int level : {0, 5, 2}) {
    QualityDebuggerWindow::SetQualityLevel(level);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), level);
    ASSERT_TRUE(s.Relaunch());
    engine::QualitySettings::SetQualityLevel(3);  // a stale level would hide a launch that applied nothing
    ASSERT_TRUE(ReachReady(s));
    EXPECT_EQ(s.SettingInt(Constant::Setting::QualityLevel, -1), level);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), level);
    EXPECT_EQ(engine::RenderQuality::Current().renderScale, engine::RenderQuality::ForLevel(level).renderScale);
  }
}

// A device that draws on the CPU starts at the tier of the weakest machines the table lists (Fast)
// while the player has chosen no level, and the log says why; a level the player chose is kept, and
// a GPU keeps the tier of its model.
TEST(StartupScenario, ASoftwareRendererStartsAtTheFastTierUntilThePlayerChoosesALevel) {
  struct Case {
    const char* device;
    int chosen;  // -1: none saved
    bool software;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", -1, true},
      {"softpipe", -1, true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", -1, false},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 4, true},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, true},
  };
  struct RestoreDevice {
    ~RestoreDevice() { engine::GraphicsDevice::Set(true, true, "Null"); }
  } restore;
  const std::string logged = "draws on the CPU: quality level 'Fast' until one is chosen.";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + ", chosen " + std::to_string(c.chosen));
    engine::GraphicsDevice::Set(true, true, "Null");
    Scenario s;
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s));
    const int modelTier = static_cast<int>(GameEntry::Config()->DeviceModelConfig().GetDefaultQualityLevel());
    if (c.chosen >= 0) QualityDebuggerWindow::SetQualityLevel(c.chosen);
    engine::GraphicsDevice::Set(true, true, c.device);  // the name is all the launch reads
    EXPECT_EQ(engine::GraphicsDevice::IsSoftwareRenderer(), c.software);
    ASSERT_TRUE(s.Relaunch());
    engine::QualitySettings::SetQualityLevel(5);  // a stale level would hide a launch that applied nothing
    ASSERT_TRUE(ReachReady(s));
    const int expected = c.chosen >= 0 ? c.chosen : c.software ? std::min(modelTier, 1) : modelTier;
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), expected);
    EXPECT_EQ(s.LogCount(logged), c.chosen < 0 && c.software && modelTier > 1 ? 1 : 0);
    EXPECT_EQ(s.HasSetting(Constant::Setting::QualityLevel), c.chosen >= 0) << "the default is not saved as a choice";
  }
}

// Everything the launch reads comes through the one content file layer (SDL's file streams, which
// read the APK's assets on the phone): the start scene, the configuration and its build info, the
// nine data tables, the dictionary, the font, entity templates and the music (animation clips and
// meshes too, but those are kept for the process, so an earlier test may have read them).
TEST(StartupScenario, LaunchReadsItsContentThroughTheFileLayer) {
  std::mutex mutex;
  std::set<std::string> opened;
  engine::ContentFile::SetOpenObserver([&](const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    opened.insert(std::filesystem::path(path).lexically_normal().generic_string());
  });
  {
    Scenario s;
    ASSERT_TRUE(s.Boot());
    ASSERT_TRUE(ReachReady(s)) << "stuck in " << s.CurrentProcedureName();
    s.Frames(5);
  }
  engine::ContentFile::SetOpenObserver({});
  std::lock_guard<std::mutex> lock(mutex);
  auto read = [&](const std::string& suffix) {
    return std::any_of(opened.begin(), opened.end(), [&](const std::string& p) {
      return p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
  };
  for (const char* file :
       {"Scenes/Launcher.scene", "Configs/Config.json", "Configs/BuildInfo.json", "DataTables/Car.txt",
        "DataTables/Challenge.txt", "DataTables/Entity.txt", "DataTables/Level.txt", "DataTables/Music.txt",
        "DataTables/Scene.txt", "DataTables/Sound.txt", "DataTables/UIForm.txt", "DataTables/UISound.txt"})
    EXPECT_TRUE(read(file)) << file << " was not read through the content file layer";
  auto count = [&](const std::string& part) {
    return std::count_if(opened.begin(), opened.end(), [&](const std::string& p) { return p.find(part) != std::string::npos; });
  };
  EXPECT_GT(count("/Dictionaries/"), 0);
  EXPECT_GT(count("/Fonts/"), 0);
  EXPECT_GT(count("/Music/"), 0);
  EXPECT_GT(count("/Entities/"), 0) << "entity templates";
}
