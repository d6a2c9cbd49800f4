// The desktop native service: its record file, its simulated videos, sharing and the launch logo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "game/native/desktop_native_service.h"
#include "game/native/sdk_component.h"

namespace Quellar {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Gives a path that does not exist yet: leftovers are removed, but the folder is not created, so
// whatever writes there has to create it. The process id keeps test processes running at the same
// time apart.
fs::path FreshFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("quellar-native-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

// Parses each line on its own, so a torn or merged record throws and fails the test. A file that
// does not exist gives an empty list.
std::vector<nlohmann::json> ReadLines(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

// The messages the service sent back, as "method:message".
Strings Replies(NativeBridge& bridge) {
  // The tests rely on delivery emptying the queue: each call returns only what was sent since the
  // one before.
  Strings out;
  bridge.DeliverMessages([&](const NativeMessage& m) { out.push_back(m.method + ":" + m.message); });
  return out;
}

// Each test gets its own fixture object, hence its own folder, named after the test, and its own
// world.
struct DesktopFixture : ::testing::Test {
  DesktopNativeOptions Options(bool headless) {
    DesktopNativeOptions o = DesktopNativeService::OptionsForSaveFolder(folder.string());
    o.headless = headless;
    // Short, round times that the tests below count on: a video loads in 1 s and plays for 3 s,
    // and the logo gives up after 10 s.
    o.videoSeconds = 3.0f;
    o.videoLoadSeconds = 1.0f;
    o.logoMaxSeconds = 10.0f;
    return o;
  }
  void TearDown() override { fs::remove_all(folder); }
  // Advances the service as the main loop would, `seconds` in frames of 0.1 s.
  void Run(DesktopNativeService& service, float seconds) {
    // The sum of 0.1f steps is not exact and may end just below the target. The small margin
    // prevents an extra frame in that case.
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) service.Update(world, 0.1f);
  }

  fs::path folder = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  engine::World world{std::make_unique<engine::TestClock>()};
};

TEST_F(DesktopFixture, RecordsEveryCallAsOneJsonLineInTheSaveFolder) {
  DesktopNativeService service(Options(true));
  EXPECT_EQ(service.AnalyticsPath(), (folder / "analytics.jsonl").string());
  auto object = service.CreateObject("com.trovik.service.JniService");
  ASSERT_TRUE(object);
  object->CallStatic("onEvent", {70000, std::string("40")});
  object->CallStatic("onEvent", {50000});
  object->CallStatic("bonus", {500, 4});
  object->CallStatic("buy", {std::string("1"), 120});
  object->CallStatic("setPlayerLevel", {3});
  object->CallStatic("hideLogo", {});

  auto lines = ReadLines(folder / "analytics.jsonl");
  // One line per call, in call order. A call without arguments still records an empty array, so
  // readers need not handle a missing key.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["call"], "onEvent");
  EXPECT_EQ(lines[0]["args"], nlohmann::json::parse(R"([70000, "40"])"));
  EXPECT_EQ(lines[1]["args"], nlohmann::json::parse("[50000]"));
  EXPECT_EQ(lines[2]["args"], nlohmann::json::parse("[500, 4]"));
  EXPECT_EQ(lines[3]["args"], nlohmann::json::parse(R"(["1", 120])"));
  EXPECT_EQ(lines[5]["call"], "hideLogo");
  EXPECT_EQ(lines[5]["args"], nlohmann::json::array());
  for (auto& l : lines) EXPECT_EQ(l["time"].get<std::string>().size(), 19u) << l.dump();
}

TEST_F(DesktopFixture, HeadlessAnswersAtOnce) {
  DesktopNativeService service(Options(true));
  auto object = service.CreateObject("com.trovik.service.JniService");
  EXPECT_TRUE(object->CallStaticBool("getADStatus", {4}));
  object->CallStatic("showAD", {4, std::string("v_5")});
  object->CallStatic("share", {std::string("ttt"), std::string("ttt2"), std::string("ttt3")});
  object->CallStatic("hideLogo", {});
  // The first field of onVideoAdReward is 1 for a watched video and 0 for a failed one, and the
  // last repeats the placement passed to showAD. Headless, the reward comes without any Update.
  // hideLogo sends no reply.
  EXPECT_EQ(Replies(service), (Strings{"SetAdState:1", "onVideoAdReward:1#0#v_5", "ShareSuccess:1"}));
  EXPECT_FALSE(service.Video().Playing());
  EXPECT_FALSE(service.LogoVisible());
  // Replies are recorded too.
  auto lines = ReadLines(folder / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1]["reply"], "SetAdState");
  EXPECT_EQ(lines[1]["message"], "1");
}

TEST_F(DesktopFixture, OnlyTheServiceClassExists) {
  DesktopNativeService service(Options(true));
  EXPECT_EQ(service.CreateObject("com.example.Other"), nullptr);
}

TEST_F(DesktopFixture, WindowedVideoCountsDownAndPays) {
  DesktopNativeService service(Options(false));
  auto object = service.CreateObject("com.trovik.service.JniService");
  // No video until one has loaded.
  EXPECT_FALSE(object->CallStaticBool("getADStatus", {4}));
  object->CallStatic("showAD", {4, std::string("v_1")});
  // Asking for a video that has not loaded is answered at once with a failure, so the caller is
  // not left waiting.
  EXPECT_EQ(Replies(service), (Strings{"SetAdState:0", "onVideoAdReward:0#0#v_1"}));
  Run(service, 1.0f);
  EXPECT_TRUE(object->CallStaticBool("getADStatus", {4}));
  EXPECT_EQ(Replies(service), Strings{"SetAdState:1"});

  object->CallStatic("showAD", {4, std::string("v_5")});
  ASSERT_TRUE(service.Video().Playing());
  EXPECT_EQ(service.Video().Placement(), "v_5");
  // The countdown rounds up: with 2.5 s left after the first half second it still shows 3, and
  // with 1.9 s left after 1.1 s it shows 2.
  EXPECT_EQ(service.Video().CountdownSeconds(), 3);
  EXPECT_TRUE(Replies(service).empty());
  // While it plays, no second video.
  EXPECT_FALSE(object->CallStaticBool("getADStatus", {4}));
  object->CallStatic("showAD", {4, std::string("v_7")});
  // The refusal names v_7 and leaves the running v_5 alone, which still pays at its end.
  EXPECT_EQ(Replies(service), (Strings{"SetAdState:0", "onVideoAdReward:0#0#v_7"}));
  Run(service, 0.5f);
  EXPECT_EQ(service.Video().CountdownSeconds(), 3);
  Run(service, 0.6f);
  EXPECT_EQ(service.Video().CountdownSeconds(), 2);
  // Now 2.9 of 3 s have passed, so the video must still run and nothing may be paid. The next 0.2
  // s carry it over the end.
  Run(service, 1.8f);
  EXPECT_TRUE(service.Video().Playing());
  EXPECT_TRUE(Replies(service).empty());
  Run(service, 0.2f);
  EXPECT_FALSE(service.Video().Playing());
  EXPECT_EQ(Replies(service), Strings{"onVideoAdReward:1#0#v_5"});
  // The next video has to load first.
  EXPECT_FALSE(service.VideoAvailable());
  Run(service, 1.0f);
  EXPECT_TRUE(service.VideoAvailable());
}

TEST_F(DesktopFixture, ClosingTheVideoEarlyFails) {
  DesktopNativeService service(Options(false));
  auto object = service.CreateObject("com.trovik.service.JniService");
  Run(service, 1.0f);
  object->CallStatic("showAD", {4, std::string("v_6")});
  // Stops 1 s before the end, so the failure can only come from closing.
  Run(service, 2.0f);
  service.CloseVideo();
  EXPECT_FALSE(service.Video().Playing());
  EXPECT_EQ(Replies(service), Strings{"onVideoAdReward:0#0#v_6"});
  // Closing again, or the time running out later, sends nothing more.
  service.CloseVideo();
  // Long enough to pass the original end of the video. A reward here would mean that closing had
  // not cancelled the countdown.
  Run(service, 2.0f);
  EXPECT_TRUE(Replies(service).empty());
}

TEST_F(DesktopFixture, LogoStaysUntilHiddenOrTooLong) {
  {
    DesktopNativeService service(Options(false));
    auto object = service.CreateObject("com.trovik.service.JniService");
    Run(service, 2.0f);
    EXPECT_TRUE(service.LogoVisible());
    object->CallStatic("hideLogo", {});
    EXPECT_FALSE(service.LogoVisible());
  }
  DesktopNativeService forgotten(Options(false));
  // Nobody calls hideLogo on this service. At 9.9 s the logo is still inside the 10 s limit, at
  // 10.1 s it is past it.
  Run(forgotten, 9.9f);
  EXPECT_TRUE(forgotten.LogoVisible());
  Run(forgotten, 0.2f);
  EXPECT_FALSE(forgotten.LogoVisible());
}

TEST_F(DesktopFixture, ShareAnswersEvenWithoutAClipboard) {
  DesktopNativeService service(Options(false));
  auto object = service.CreateObject("com.trovik.service.JniService");
  object->CallStatic("share", {std::string("ttt"), std::string("ttt2"), std::string("ttt3")});
  EXPECT_EQ(Replies(service), Strings{"ShareSuccess:1"});
  EXPECT_FALSE(DesktopNativeService::ShareText().empty());
}

TEST_F(DesktopFixture, UnwritableRecordFileCostsNothingButTheRecord) {
  fs::create_directories(folder);
  // A regular file takes the place of the parent folder, so the record file below it cannot be
  // created. The temporary stream closes at the end of this statement, before the service starts.
  std::ofstream(folder / "blocker") << "a file where a folder should be";
  DesktopNativeOptions o = Options(true);
  o.analyticsPath = (folder / "blocker" / "analytics.jsonl").string();
  DesktopNativeService service(o);
  auto object = service.CreateObject("com.trovik.service.JniService");
  object->CallStatic("showAD", {4, std::string("v_2")});
  object->CallStatic("onEvent", {1});
  // The reply must arrive even though neither the calls nor the reply can be recorded.
  EXPECT_EQ(Replies(service), Strings{"onVideoAdReward:1#0#v_2"});
}

TEST_F(DesktopFixture, RecordPathCanBeChanged) {
  DesktopNativeService service(Options(true));
  auto object = service.CreateObject("com.trovik.service.JniService");
  object->CallStatic("onEvent", {1});
  // Affects later records only: the first call stays in the old file and is not copied over.
  service.SetAnalyticsPath((folder / "other.jsonl").string());
  object->CallStatic("onEvent", {2});
  EXPECT_EQ(ReadLines(folder / "analytics.jsonl").size(), 1u);
  auto other = ReadLines(folder / "other.jsonl");
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0]["args"][0], 2);
}

TEST(AnalyticsLog, AFullFileIsMovedAsideAndANewOneBegun) {
  fs::path dir = FreshFolder("rotate");
  fs::path file = dir / "a.jsonl";
  AnalyticsLog log(file.string(), 200);
  // In compact JSON each record takes at least 32 characters, so 20 of them need over 640 bytes,
  // more than three files of 200. The log therefore has to roll over repeatedly, also when an
  // older a.jsonl.1 is already there.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(log.Append({{"n", i}, {"pad", "xxxxxxxxxxxxxxxx"}}));
  ASSERT_TRUE(fs::exists(dir / "a.jsonl.1"));
  // Both files must stay within the limit, so the move has to happen before the line that would
  // exceed it, not after.
  EXPECT_LE(fs::file_size(file), 200u);
  EXPECT_LE(fs::file_size(dir / "a.jsonl.1"), 200u);
  // The newest line is the last one of the current file.
  auto lines = ReadLines(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["n"], 19);
  fs::remove_all(dir);
}

TEST(AnalyticsLog, InvalidTextIsWrittenNotThrown) {
  fs::path dir = FreshFolder("utf8");
  AnalyticsLog log((dir / "a.jsonl").string());
  // The bytes ff and fe never occur in valid UTF-8, and the JSON library throws on such text by
  // default when writing. Append must get past that and still produce a line that parses.
  EXPECT_TRUE(log.Append({{"value", std::string("car \xff\xfe")}}));
  EXPECT_EQ(ReadLines(dir / "a.jsonl").size(), 1u);
  fs::remove_all(dir);
}

// The component on the desktop service, in a world: the default of the game on a PC.
TEST_F(DesktopFixture, SDKComponentPlaysAWindowedVideoToTheEnd) {
  auto service = std::make_shared<DesktopNativeService>(Options(false));
  // The default bridge is shared by the whole class. It is set before the component is added and
  // cleared at the end, so that later tests do not inherit this service.
  SDKComponent::SetDefaultBridge(service);
  auto* sdk = world.CreateObject("GameFramework")->AddComponent<SDKComponent>();
  world.StepFrames(70);  // 1.17 s: a video has loaded
  // False although a video has loaded: the service's answer travels as a message, and the
  // component only sees it after the next step.
  EXPECT_FALSE(sdk->GetADStatus(4));
  world.Step(1.0 / 60.0);
  EXPECT_TRUE(sdk->GetADStatus(4));
  int paid = 0;
  sdk->ShowAD(4, "v_7", [&] { ++paid; });
  // 170 frames at 60 per second are 2.83 s, just short of the 3 s video. The 20 after them bring
  // it to 3.17 s, and the callback must have run exactly once.
  world.StepFrames(170);  // 2.8 s
  EXPECT_EQ(paid, 0);
  world.StepFrames(20);
  EXPECT_EQ(paid, 1);
  SDKComponent::SetDefaultBridge(nullptr);
  auto lines = ReadLines(folder / "analytics.jsonl");
  Strings calls;
  // Replies are in the same file without a "call" key and are skipped.
  for (auto& l : lines)
    if (l.contains("call")) calls.push_back(l["call"]);
  // The test itself asks for the status twice and for one video, so both onEvent records come from
  // the component.
  EXPECT_EQ(calls, (Strings{"getADStatus", "getADStatus", "onEvent", "showAD", "onEvent"}));
}

}  // namespace
}  // namespace Quellar
