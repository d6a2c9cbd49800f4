#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/object_loader.h"
#include "framework/setting/setting_component.h"
#include "framework/setting/setting_file.h"
#include "temp_dir.h"

using framework::SettingComponent;

namespace {

struct LogCapture {
  std::vector<std::string> errors;
  int sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Error) errors.push_back(line);
  });
  ~LogCapture() { engine::Log::RemoveSink(sink); }
  bool Mentions(const std::string& text) const {
    for (const auto& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
};

struct SettingFileFixture : ::testing::Test {
  TempDir dir;
  std::string file = dir.File("settings.json");
  LogCapture log;

  void SaveRound(int money, const std::string& name) {
    SettingComponent s;
    s.SetFilePath(file);
    s.SetInt("GameMoney", money);
    s.SetString("Setting.Language", name);
    ASSERT_TRUE(s.Save());
  }
  std::vector<std::string> CorruptCopies() const {
    std::vector<std::string> out;
    for (const auto& n : dir.Names())
      if (n.rfind("settings.json.corrupt-", 0) == 0) out.push_back(n);
    return out;
  }
};

}  // namespace

TEST(SettingStore, TypedReadsGiveTheDefaultForAnotherType) {
  SettingComponent s;
  s.SetBool("b", true);
  s.SetInt("i", 7);
  s.SetFloat("f", 2.5f);
  s.SetString("s", "text");
  struct Case {
    const char* key;
    bool asBool;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Defaults passed below: false, -1, -1.0f, "none".
  const std::vector<Case> cases = {
      {"b", true, -1, -1.0f, "none"},
      {"i", false, 7, -1.0f, "none"},
      {"f", false, -1, 2.5f, "none"},
      {"s", false, -1, -1.0f, "text"},
      {"missing", false, -1, -1.0f, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s.GetBool(c.key, false), c.asBool);
    EXPECT_EQ(s.GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(s.GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(s.GetString(c.key, "none"), c.asString);
  }
  EXPECT_TRUE(s.GetBool("missing", true));
}

TEST(SettingStore, HasRemoveAndRemoveAll) {
  SettingComponent s;
  EXPECT_FALSE(s.IsDirty());
  s.SetInt("GameMoney", 5);
  s.SetInt("GameMoney", 9);  // overwrite, also with another type below
  s.SetString("GameLastOutTime", "2024-01-02 03:04:05");
  EXPECT_TRUE(s.IsDirty());
  EXPECT_EQ(s.Count(), 2);
  EXPECT_EQ(s.GetAllSettingNames(), (std::vector<std::string>{"GameLastOutTime", "GameMoney"}));
  s.SetBool("GameMoney", true);
  EXPECT_EQ(s.GetInt("GameMoney", 0), 0);
  s.RemoveSetting("GameMoney");
  s.RemoveSetting("never-there");
  EXPECT_FALSE(s.HasSetting("GameMoney"));
  EXPECT_TRUE(s.HasSetting("GameLastOutTime"));
  s.RemoveAllSettings();
  EXPECT_EQ(s.Count(), 0);
  // In memory only: saving succeeds and writes nothing.
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.Load());
}

TEST_F(SettingFileFixture, EveryValueSurvivesSaveAndLoad) {
  const std::string badUtf8 = std::string("caf\xC3", 4) + std::string("\xFF\x00z", 3);
  SettingComponent s;
    s.SetFilePath(file);
  s.SetInt("min", std::numeric_limits<int>::min());
  s.SetInt("max", std::numeric_limits<int>::max());
  s.SetFloat("third", 1.0f / 3.0f);
  s.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  s.SetFloat("huge", std::numeric_limits<float>::max());
  s.SetFloat("negzero", -0.0f);
  s.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  s.SetFloat("inf", std::numeric_limits<float>::infinity());
  s.SetFloat("-inf", -std::numeric_limits<float>::infinity());
  s.SetBool("yes", true);
  s.SetBool("no", false);
  s.SetString("empty", "");
  s.SetString("", "empty key");
  s.SetString("quotes", "a \"b\" \\ c\n\td");
  s.SetString("unicode", "\xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C \xF0\x9F\x9A\x97");
  s.SetString("bytes", badUtf8);
  s.SetInt(badUtf8, 3);
  ASSERT_TRUE(s.Save());
  EXPECT_FALSE(s.IsDirty());

  SettingComponent r;
    r.SetFilePath(file);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.Count(), s.Count());
  EXPECT_EQ(r.GetInt("min", 0), std::numeric_limits<int>::min());
  EXPECT_EQ(r.GetInt("max", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(r.GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(r.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(r.GetFloat("huge"), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::signbit(r.GetFloat("negzero", 1.0f)));
  EXPECT_TRUE(std::isnan(r.GetFloat("nan")));
  EXPECT_EQ(r.GetFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(r.GetFloat("-inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(r.GetBool("yes"));
  EXPECT_FALSE(r.GetBool("no", true));
  EXPECT_TRUE(r.HasSetting("empty"));
  EXPECT_EQ(r.GetString(""), "empty key");
  EXPECT_EQ(r.GetString("quotes"), "a \"b\" \\ c\n\td");
  EXPECT_EQ(r.GetString("unicode"), "\xE4\xB8\xAD\xE6\x96\x87 \xED\x95\x9C \xF0\x9F\x9A\x97");
  EXPECT_EQ(r.GetString("bytes"), badUtf8);
  EXPECT_EQ(r.GetInt(badUtf8), 3);
  EXPECT_FALSE(r.LoadedFromBackup());
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(SettingFileFixture, FirstLaunchLoadsNothingQuietlyAndSaveCreatesFolder) {
  SettingComponent s;
  s.SetFilePath(dir.File("new/deeper/settings.json"));
  EXPECT_FALSE(s.Load());
  EXPECT_EQ(s.Count(), 0);
  s.SetInt("GameLevel", 2);
  ASSERT_TRUE(s.Save());
  SettingComponent r;
  r.SetFilePath(dir.File("new/deeper/settings.json"));
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameLevel"), 2);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(SettingFileFixture, BackupHoldsThePreviousSave) {
  SaveRound(1, "English");
  EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  SaveRound(2, "Korean");
  SaveRound(3, "French");
  SettingComponent b;
  b.SetFilePath(file + ".bak");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.GetInt("GameMoney"), 2);
  SettingComponent m;
    m.SetFilePath(file);
  ASSERT_TRUE(m.Load());
  EXPECT_EQ(m.GetInt("GameMoney"), 3);
  // Only the file and its backup remain: no temporary files.
  auto names = dir.Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"settings.json", "settings.json.bak"}));
}

TEST_F(SettingFileFixture, DamagedFileIsMovedAsideAndTheLastGoodCopyIsUsed) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"one byte", [](const std::string& t) { return t.substr(0, 1); }},
      {"cut in half", [](const std::string& t) { return t.substr(0, t.size() / 2); }},
      {"last brace lost", [](const std::string& t) { return t.substr(0, t.rfind('}')); }},
      {"value changed", [](const std::string& t) {
         std::string d = t;
         d.replace(d.find("222"), 3, "999");
         return d;
       }},
      {"checksum changed", [](const std::string& t) {
         std::string d = t;
         size_t at = d.find("\"checksum\"") + 13;
         d[at] = d[at] == '0' ? '1' : '0';
         return d;
       }},
      {"binary garbage", [](const std::string&) { return std::string("\x00\xFF\x13\x37garbage", 11); }},
      {"other JSON", [](const std::string&) { return std::string("[1,2,3]"); }},
      {"no format tag", [](const std::string&) { return std::string(R"({"values":[],"checksum":"0"})"); }},
      {"newer version", [](const std::string& t) {
         std::string d = t;
         d.replace(d.find("\"version\": 1"), 12, "\"version\": 9");
         return d;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    file = caseDir.File("settings.json");
    log.errors.clear();
    SaveRound(111, "English");
    SaveRound(222, "Korean");
    std::string damaged = c.damage(ReadText(file));
    WriteText(file, damaged);

    SettingComponent s;
    s.SetFilePath(file);
    ASSERT_TRUE(s.Load());
    EXPECT_TRUE(s.LoadedFromBackup());
    EXPECT_EQ(s.GetInt("GameMoney"), 111);
    EXPECT_EQ(s.GetString("Setting.Language"), "English");
    EXPECT_TRUE(log.Mentions(file)) << "the error names the file";

    std::vector<std::string> aside;
    for (const auto& n : caseDir.Names())
      if (n.rfind("settings.json.corrupt-", 0) == 0) aside.push_back(n);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(caseDir.File(aside[0])), damaged) << "the damaged file is kept as it was";

    // The good copy is back in place: the next launch loads it directly.
    SettingComponent again;
    again.SetFilePath(file);
    ASSERT_TRUE(again.Load());
    EXPECT_FALSE(again.LoadedFromBackup());
    EXPECT_EQ(again.GetInt("GameMoney"), 111);
  }
}

TEST_F(SettingFileFixture, BothCopiesDamagedStartsEmptyAndKeepsBoth) {
  SaveRound(1, "English");
  SaveRound(2, "English");
  WriteText(file, "{");
  WriteText(file + ".bak", "{\"format\"");
  SettingComponent s;
    s.SetFilePath(file);
  EXPECT_FALSE(s.Load());
  EXPECT_EQ(s.Count(), 0);
  EXPECT_TRUE(log.Mentions(file + ".bak"));
  int aside = 0;
  for (const auto& n : dir.Names()) aside += n.find(".corrupt-") != std::string::npos;
  EXPECT_EQ(aside, 2);
  s.SetInt("GameMoney", 5);
  ASSERT_TRUE(s.Save());
  SettingComponent r;
    r.SetFilePath(file);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 5);
}

TEST_F(SettingFileFixture, MissingFileWithBackupAndStaleTemporaryFile) {
  SaveRound(1, "English");
  SaveRound(2, "English");
  std::filesystem::remove(file);
  WriteText(file + ".tmp", "{\"half a save");
  SettingComponent s;
    s.SetFilePath(file);
  ASSERT_TRUE(s.Load());
  EXPECT_TRUE(s.LoadedFromBackup());
  EXPECT_EQ(s.GetInt("GameMoney"), 1);
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(CorruptCopies().empty());
}

TEST_F(SettingFileFixture, FailedSaveIsLoggedAndKeepsValuesAndOldFile) {
  SaveRound(7, "English");
  // The store's folder can not be created: a plain file stands where it should be.
  WriteText(dir.File("blocked"), "x");
  SettingComponent s;
  s.SetFilePath(dir.File("blocked/settings.json"));
  s.SetInt("GameMoney", 8);
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(s.IsDirty());
  EXPECT_EQ(s.GetInt("GameMoney"), 8);
  EXPECT_TRUE(log.Mentions("blocked/settings.json"));
  // A directory standing in place of the file is not readable as settings: moved aside, not crashed on.
  std::filesystem::create_directory(dir.File("dirfile.json"));
  SettingComponent d;
  d.SetFilePath(dir.File("dirfile.json"));
  EXPECT_FALSE(d.Load());
  d.SetInt("GameMoney", 9);
  EXPECT_TRUE(d.Save());
}

TEST(SettingContent, FileNameFromContentStaysInsideTheSaveFolder) {
  TempDir dir;
  LogCapture log;
  SettingComponent::SetSaveDirectory(dir.path + "/");
  struct Case {
    const char* json;
    std::string file;
    bool error;
  };
  const std::vector<Case> cases = {
      {R"({})", "settings.json", false},
      {R"({"fileName":"progress.json"})", "progress.json", false},
      {R"({"fileName":"slot1/progress.json"})", "slot1/progress.json", false},
      {R"({"fileName":"../outside.json"})", "settings.json", true},
      {R"({"fileName":"a/../../b.json"})", "settings.json", true},
      {R"({"fileName":"/etc/passwd"})", "settings.json", true},
      {R"({"fileName":""})", "settings.json", true},
      {R"({"fileName":"a//b"})", "settings.json", true},
      {R"({"fileName":5})", "settings.json", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    log.errors.clear();
    SettingComponent s;
    s.Deserialize(nlohmann::json::parse(c.json));
    EXPECT_EQ(s.FilePath(), dir.path + "/" + c.file);
    EXPECT_EQ(!log.errors.empty(), c.error);
  }
  SettingComponent::SetSaveDirectory("");
  SettingComponent memoryOnly;
  memoryOnly.Deserialize(nlohmann::json::parse(R"({"fileName":"x.json"})"));
  EXPECT_EQ(memoryOnly.FilePath(), "");
}

TEST(SettingContent, SceneStoreLoadsOnAwakeAndFlushesUnsavedChangesWhenDestroyed) {
  TempDir dir;
  SettingComponent::SetSaveDirectory(dir.path);
  {
    SettingComponent seed;
    seed.SetFilePath(dir.File("player.json"));
    seed.SetInt("GameMoney", 40);
    ASSERT_TRUE(seed.Save());
  }
  auto scene = nlohmann::json::parse(R"({"name":"Launcher","objects":[
      {"name":"GameFramework","components":[{"type":"SettingComponent","fileName":"player.json"}]}]})");
  {
    engine::World world(std::make_unique<engine::TestClock>());
    engine::ObjectLoader::LoadScene(world, scene, "Launcher");
    auto* s = framework::ServiceRegistry::Instance().Get<SettingComponent>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetInt("GameMoney"), 40);
    s->SetInt("GameMoney", 41);  // not saved by the game: the store flushes it on the way out
  }
  EXPECT_EQ(framework::ServiceRegistry::Instance().Get<SettingComponent>(), nullptr);
  SettingComponent r;
  r.SetFilePath(dir.File("player.json"));
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 41);
  SettingComponent::SetSaveDirectory("");
}

TEST(SettingFileFormat, DecodeRejectsEntriesThatAreNotWhatWasWritten) {
  // Intact checksums over bad entries: the structure itself is checked too.
  auto withChecksum = [](const std::string& values) {
    std::string body = nlohmann::json::parse(values).dump();
    return std::string(R"({"format":"quellar-settings","version":1,"values":)") + body + R"(,"checksum":")" +
           framework::setting_file::Checksum(body) + "\"}";
  };
  struct Case {
    const char* values;
    bool ok;
  };
  const std::vector<Case> cases = {
      {R"([{"k":"a","t":"int","v":1}])", true},
      {R"([{"k":"a","t":"int","v":4294967296}])", false},
      {R"([{"k":"a","t":"int","v":1.5}])", false},
      {R"([{"k":"a","t":"bool","v":1}])", false},
      {R"([{"k":"a","t":"float","v":"fast"}])", false},
      {R"([{"k":"a","t":"bytes","v":"abc"}])", false},
      {R"([{"k":"a","t":"colour","v":1}])", false},
      {R"([{"k":"a","t":"int","v":1},{"k":"a","t":"int","v":2}])", false},
      {R"([{"t":"int","v":1}])", false},
      {R"([5])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    framework::setting_file::Values out;
    std::string error;
    EXPECT_EQ(framework::setting_file::Decode(withChecksum(c.values), out, error), c.ok) << error;
  }
}
