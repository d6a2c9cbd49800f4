/*
 * Tests a settings store mostly through its files: values are set in one store object, saved, and
 * read back through a second object on the same path, so the result has to come from disk and not
 * from memory. Recovery tests save twice with different values, because the second save turns the
 * first into the backup; the value read afterwards then tells which copy was used. Failures are
 * observed on two channels, captured error lines and the problem flags a store hands out.
 * Background tests need a flush, or the end of the store's life, before they look at the file. The
 * save folder and the service registry are shared by the whole process, so tests that touch the
 * folder put it back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "framework/framework_kinds.h"

using framework::SettingComponent;

namespace {

// Returns 0 when stat fails, so a missing file does not abort the test. The background test
// compares two results: an equal number means the same file still stands under the name, a
// different one that a save has put another file there.
ino_t StatInode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Keeps the error lines logged while it is alive. The sink holds a pointer to this object, so it
// must not be copied or moved: the sink would go on filling the original, and each copy would
// remove the same sink. The vector is declared before the sink because lines may arrive as soon as
// the sink is added, and the destructor removes the sink while the vector still exists.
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

// Member order matters: the file path is built from the folder, so the folder has to be declared
// first. The path is deliberately not const; tests that run a table of cases point it at a fresh
// folder for each case, and SaveRound follows it there.
struct SettingFileFixture : ::testing::Test {
  TempDir dir;
  std::string file = dir.File("settings.json");
  LogCapture log;

  // Uses a new store without loading, so the file ends up with exactly these two keys, whatever it
  // held before. The ASSERT leaves only this helper when it fails; the calling test records the
  // failure but carries on.
  void SaveRound(int money, const std::string& name) {
    SettingComponent s;
    s.SetFilePath(file);
    s.SetInt("GameMoney", money);
    s.SetString("Setting.Language", name);
    ASSERT_TRUE(s.Save());
  }
  // Looks in the fixture's own folder, so it is of no use to a test that has pointed the file path
  // at a folder of its own. Searching backwards from position 0 can match only at the start of the
  // name, which makes this a prefix test.
  std::vector<std::string> CorruptCopies() const {
    std::vector<std::string> out;
    for (const auto& n : dir.Names())
      if (n.rfind("settings.json.corrupt-", 0) == 0) out.push_back(n);
    return out;
  }
};

}  // namespace

// No conversion happens between types, not even from int to float: the int 7 read as a float gives
// the default -1.0f, not 7.0f.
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
  // The table passes false for every bool default, so this read with true shows that the answer
  // for a missing key comes from the caller.
  EXPECT_TRUE(s.GetBool("missing", true));
}

// Setting a key twice keeps one entry, hence a count of 2 after three calls. Names come back
// sorted and not in the order they were set: GameMoney went in first, but "GameL" sorts before
// "GameM". A new type replaces the old value altogether, so after SetBool the int read gives its
// default 0 and not the earlier 9.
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
  // Seven bytes that are not valid UTF-8, used below both as a value and as a key. The lengths are
  // passed explicitly because the second piece contains a zero byte, at which a plain C string
  // would end. JSON text must be valid Unicode, so such strings can not be stored in it unchanged.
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
  // The float comparisons here are exact on purpose: a value written with too few digits would
  // come back slightly different, and a tolerance would hide that.
  EXPECT_EQ(r.GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(r.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(r.GetFloat("huge"), std::numeric_limits<float>::max());
  // Negative zero compares equal to zero, so only the sign bit shows that it survived. The default
  // 1.0f has a clear sign bit, so a lost key fails here too.
  EXPECT_TRUE(std::signbit(r.GetFloat("negzero", 1.0f)));
  // NaN is unequal even to itself, so an equality check could never pass.
  EXPECT_TRUE(std::isnan(r.GetFloat("nan")));
  EXPECT_EQ(r.GetFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(r.GetFloat("-inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(r.GetBool("yes"));
  // Reads with the default true, so a false result can only be the stored value.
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

// A missing file with no backup is the normal state of a new player, so Load answers false without
// logging an error. Save then has to create both missing folder levels by itself.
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

// The first save has nothing to replace, so it leaves no backup. After rounds 1, 2 and 3 the file
// holds 3 and the backup 2; round 1 is gone. The backup has the same format as the file, which is
// why a store can load it directly by its path.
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

// Each case saves 111 and then 222 and damages the newer file, so a correct recovery reads 111
// with the language of that same round. The damage ranges from text that is no JSON at all to a
// well-formed file with one wrong digit, and the outcome must be the same for all of it.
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
         // The result is still valid JSON with an int in the right place, so only the checksum can
         // give the change away.
         std::string d = t;
         d.replace(d.find("222"), 3, "999");
         return d;
       }},
      {"checksum changed", [](const std::string& t) {
         std::string d = t;
         // The quoted name takes 10 characters, and the colon, space and opening quote 3 more, so
         // +13 lands on the first checksum character. This depends on the file being written with
         // a space after the colon.
         size_t at = d.find("\"checksum\"") + 13;
         d[at] = d[at] == '0' ? '1' : '0';
         return d;
       }},
      {"binary garbage", [](const std::string&) { return std::string("\x00\xFF\x13\x37garbage", 11); }},
      {"a value nested a million deep", [](const std::string& t) {
         // Code that recursed once per level, in parsing or in freeing the result, would run out
         // of stack here and take the whole test program down.
         std::string d = t;
         d.replace(d.find("222"), 3, std::string(1000000, '[') + std::string(1000000, ']'));
         return d;
       }},
      {"deep nesting inside a string is only text", [](const std::string& t) {
         std::string d = t;
         d.replace(d.find("Korean"), 6, std::string(50000, '['));  // checksum no longer matches
         return d;
       }},
      {"other JSON", [](const std::string&) { return std::string("[1,2,3]"); }},
      {"no format tag", [](const std::string&) { return std::string(R"({"values":[],"checksum":"0"})"); }},
      {"newer version", [](const std::string& t) {
         // The checksum covers only the values, as the format test at the end builds it, so it
         // still matches here. The version number itself has to be refused.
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
    EXPECT_EQ(s.TakeProblems(), SettingComponent::kRestored) << "the player is told";
    // Reading the problems also clears them, so a caller that asks regularly shows each message
    // once.
    EXPECT_EQ(s.TakeProblems(), 0u) << "once";

    std::vector<std::string> aside;
    for (const auto& n : caseDir.Names())
      if (n.rfind("settings.json.corrupt-", 0) == 0) aside.push_back(n);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(caseDir.File(aside[0])), damaged) << "the damaged file is kept as it was";

    // The good copy is back in place: the next launch loads it directly.
    SettingComponent again;
    // A second store proves that Load itself repaired the files. Had the recovery stayed in
    // memory, this one would have to use the backup again.
    again.SetFilePath(file);
    ASSERT_TRUE(again.Load());
    EXPECT_FALSE(again.LoadedFromBackup());
    EXPECT_EQ(again.GetInt("GameMoney"), 111);
  }
}

// With no good copy left, Load returns false and reports a reset instead of a restore. Neither
// damaged file is deleted, and the store must remain usable: the save that follows works as on a
// first launch.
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
  EXPECT_EQ(s.TakeProblems(), SettingComponent::kReset);
  int aside = 0;
  // Matches the tag anywhere in the name, so that the copies made from the file and from its
  // backup both count; each match adds 1.
  for (const auto& n : dir.Names()) aside += n.find(".corrupt-") != std::string::npos;
  EXPECT_EQ(aside, 2);
  s.SetInt("GameMoney", 5);
  ASSERT_TRUE(s.Save());
  SettingComponent r;
    r.SetFilePath(file);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 5);
}

// Resembles a save that was interrupted between its steps. The half-written temporary file must be
// neither loaded nor left behind, and the file is put back from the backup with value 1. Nothing
// is set aside as corrupt, because the file was absent and not damaged.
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

TEST_F(SettingFileFixture, SomethingOtherThanAFileInItsPlaceIsSetAsideWithoutWaitingOnIt) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const std::vector<Case> cases = {
      // Opening a FIFO for reading waits for a writer that never comes.
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    file = caseDir.File("settings.json");
    SaveRound(111, "English");
    SaveRound(222, "Korean");
    std::filesystem::remove(file);
    c.make(file);
    SettingComponent s;
    s.SetFilePath(file);
    ASSERT_TRUE(s.Load());
    EXPECT_TRUE(s.LoadedFromBackup());
    EXPECT_EQ(s.GetInt("GameMoney"), 111);
    std::vector<std::string> aside;
    for (const auto& n : caseDir.Names())
      if (n.rfind("settings.json.corrupt-", 0) == 0) aside.push_back(n);
    EXPECT_EQ(aside.size(), 1u);
    // Checking for mere existence would not do: the FIFO or folder, if left in place, would pass
    // that as well.
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the good copy is back in place";
  }
}

// Both files are intact here, so Load succeeds and the mismatch shows up only when a key is read
// with the type the program expects. The repair is made per key: GameMoney takes 4500 from the
// backup, while ForceLevel keeps the newer 3 from the file.
TEST_F(SettingFileFixture, AValueOfTheWrongTypeFallsBackToTheBackupCopysValue) {
  // The backup holds the save before the last one; the last one has strings where ints belong.
  {
    SettingComponent s;
    s.SetFilePath(file);
    s.SetInt("GameMoney", 4500);
    s.SetString("GameLevel", "seven");
    ASSERT_TRUE(s.Save());
    s.SetString("GameMoney", "a lot");
    s.SetString("GameMAXDis", "far");
    s.SetInt("ForceLevel", 3);
    ASSERT_TRUE(s.Save());
  }
  struct Case {
    const char* key;
    int read;
    unsigned problem;
  };
  const std::vector<Case> cases = {
      {"GameMoney", 4500, SettingComponent::kRestored},  // the backup has an int
      {"GameMAXDis", -1, SettingComponent::kReset},      // not in the backup
      {"GameLevel", -1, SettingComponent::kReset},       // wrong in the backup too
      {"ForceLevel", 3, 0u},                             // intact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    log.errors.clear();
    // Each row needs a store of its own, since a read can repair a value and leave a problem flag
    // that would spill into the next row.
    SettingComponent s;
    s.SetFilePath(file);
    ASSERT_TRUE(s.Load());
    EXPECT_EQ(s.GetInt(c.key, -1), c.read);
    EXPECT_EQ(s.GetInt(c.key, -1), c.read) << "a second read agrees";
    EXPECT_EQ(s.TakeProblems(), c.problem);
    EXPECT_EQ(log.Mentions(c.key), c.problem == SettingComponent::kReset) << "a loss is logged as an error";
  }
  // The repaired value is what the next save writes; the store never wrote the loss.
  SettingComponent s;
  s.SetFilePath(file);
  ASSERT_TRUE(s.Load());
  EXPECT_EQ(s.GetInt("GameMoney"), 4500);
  // The first row of the table already repaired this key, but its store went away without a save,
  // so the file still held the string and the repair is pending again here.
  EXPECT_TRUE(s.IsDirty());
  ASSERT_TRUE(s.Save());
  SettingComponent r;
  r.SetFilePath(file);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney", -1), 4500);
  EXPECT_EQ(r.TakeProblems(), 0u);
}

TEST_F(SettingFileFixture, TheRevisionChangesWheneverAReadCouldGiveBackSomethingElse) {
  {
    SettingComponent s;
    s.SetFilePath(file);
    s.SetInt("GameMoney", 4500);
    ASSERT_TRUE(s.Save());
    s.SetString("GameMoney", "a lot");  // damaged in the last save, an int in the backup
    s.SetInt("ForceLevel", 3);
    ASSERT_TRUE(s.Save());
  }
  SettingComponent s;
  s.SetFilePath(file);
  ASSERT_TRUE(s.Load());
  struct Case {
    const char* label;
    std::function<void()> step;
    bool changes;
  };
  // The rows share one store and depend on their order. ForceLevel goes from 3 to 4, the range 0
  // to 2 then makes it read as 2, the save keeps that, the removal drops it and loading brings it
  // back. The last row expects no change only because the row before it emptied the store.
  const std::vector<Case> cases = {
      {"a plain read", [&] { EXPECT_EQ(s.GetInt("ForceLevel"), 3); }, false},
      {"a read that repairs", [&] { EXPECT_EQ(s.GetInt("GameMoney"), 4500); }, true},
      {"the same value again", [&] { s.SetInt("ForceLevel", 3); }, false},
      {"a new value", [&] { s.SetInt("ForceLevel", 4); }, true},
      {"a range", [&] { s.SetIntRange("ForceLevel", 0, 2); }, true},
      {"a save", [&] { ASSERT_TRUE(s.Save()); }, false},
      {"removing what is not there", [&] { s.RemoveSetting("Nothing"); }, false},
      {"removing", [&] { s.RemoveSetting("ForceLevel"); }, true},
      {"loading", [&] { ASSERT_TRUE(s.Load()); }, true},
      {"removing everything", [&] { s.RemoveAllSettings(); }, true},
      {"removing everything of nothing", [&] { s.RemoveAllSettings(); }, false},
  };
  for (const Case& c : cases) {
    const uint64_t before = s.Revision();
    c.step();
    EXPECT_EQ(s.Revision() != before, c.changes) << c.label;
  }
  SettingComponent other;
  EXPECT_NE(other.Revision(), s.Revision()) << "two stores never share a revision";
}

// The counterpart of the damaged-file tests: the same mismatch, but on a value set by the program
// and never loaded, gives the plain default with no flag and no log line.
TEST(SettingStore, AWrongTypeTheProgramSetItselfIsNoDamage) {
  LogCapture log;
  SettingComponent s;
  s.SetString("GameMoney", "text");
  EXPECT_EQ(s.GetInt("GameMoney", 9), 9);
  EXPECT_EQ(s.TakeProblems(), 0u);
  EXPECT_TRUE(log.errors.empty());
}

TEST(SettingStore, IntRangesHoldOnEveryReadAndWrite) {
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  TempDir dir;
  {
    SettingComponent seed;
    seed.SetFilePath(dir.File("settings.json"));
    for (const char* key : {"High", "Low", "Free"}) seed.SetInt(key, kMax);
    // Overwrites the maximum the loop has just set, so that one key lies above its later range and
    // another below.
    seed.SetInt("Low", kMin);
    ASSERT_TRUE(seed.Save());
  }
  SettingComponent s;
  s.SetFilePath(dir.File("settings.json"));
  ASSERT_TRUE(s.Load());
  // The ranges are set after loading, so the first rows show values already in the store being
  // limited: the largest int reads as 300 under High, the smallest as 1 under Low.
  s.SetIntRange("High", 0, 300);
  s.SetIntRange("Low", 1, 1000);
  s.SetIntRange("Unset", 1, 5);
  struct Case {
    const char* key;
    int write;  // 0: read what was saved
    int read;
  };
  const std::vector<Case> cases = {
      {"High", 0, 300},
      {"Low", 0, 1},
      {"Free", 0, kMax},
      {"Unset", 0, 0},  // absent: the caller's default, as it is
      {"High", -7, 0},
      {"High", 301, 300},
      {"High", 42, 42},
      {"Low", kMax, 1000},
      {"Free", kMin, kMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.write));
    // 0 stands for no write, so a row can not test writing 0 itself. Written values stay in the
    // store for the rows that follow.
    if (c.write != 0) s.SetInt(c.key, c.write);
    EXPECT_EQ(s.GetInt(c.key, 0), c.read);
  }
  // Written clamped too, so the file never holds an out-of-range value the game wrote.
  s.SetInt("High", 1000);
  ASSERT_TRUE(s.Save());
  SettingComponent r;
  r.SetFilePath(dir.File("settings.json"));
  ASSERT_TRUE(r.Load());
  // This store has no range set, so reading 300 proves that 1000 was limited before it reached the
  // file.
  EXPECT_EQ(r.GetInt("High"), 300);
}

TEST_F(SettingFileFixture, BackgroundSavesReachTheDiskAndWriteOnlyWhenSomethingChanged) {
  auto inode = [this] { return StatInode(file); };
  SettingComponent s;
  s.SetFilePath(file);
  s.SetWriteInBackground(true);
  for (int money = 1; money <= 50; ++money) {
    s.SetInt("GameMoney", money);
    EXPECT_TRUE(s.Save());
  }
  EXPECT_EQ(s.SaveRequests(), 50u);
  ASSERT_TRUE(s.Flush());
  // The count follows the number of the newest request covered, not the number of files written.
  // While one write is under way newer requests may replace waiting ones, so fewer than 50 writes
  // can still bring it to 50.
  EXPECT_EQ(s.CompletedSaves(), 50u) << "the newest request is on disk, which covers the earlier ones";
  EXPECT_FALSE(s.WriterBusy());
  {
    SettingComponent r;
    r.SetFilePath(file);
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.GetInt("GameMoney"), 50);
  }
  const auto written = inode();
  s.SetInt("GameMoney", 50);  // the same value
  EXPECT_FALSE(s.IsDirty());
  ASSERT_TRUE(s.Save());
  ASSERT_TRUE(s.Flush());
  EXPECT_EQ(s.SaveRequests(), 50u) << "nothing changed, nothing asked of the writer";
  EXPECT_EQ(inode(), written) << "nothing written";
  s.SetInt("GameMoney", 51);
  // Unlike the case above, the store counts as changed here, so a request does go out; it is the
  // writer that finds the values equal to the last written ones and leaves the file alone.
  s.SetInt("GameMoney", 50);  // changed and back: the writer sees the same values as on disk
  ASSERT_TRUE(s.Save());
  ASSERT_TRUE(s.Flush());
  EXPECT_EQ(inode(), written);
  s.SetInt("GameMoney", 51);
  ASSERT_TRUE(s.Save());
  ASSERT_TRUE(s.Flush());
  EXPECT_NE(inode(), written);
  SettingComponent b;
  b.SetFilePath(file + ".bak");
  ASSERT_TRUE(b.Load());
  EXPECT_EQ(b.GetInt("GameMoney"), 50) << "the backup holds the save before";
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(SettingFileFixture, ASaveLeftWithTheWriterIsFinishedWhenTheStoreGoesAway) {
  {
    SettingComponent s;
    s.SetFilePath(file);
    s.SetWriteInBackground(true);
    // The large value makes the write take longer, so it may well be still running when the store
    // is destroyed. Without a flush here, the destructor has to wait for the writer.
    s.SetString("Payload", std::string(200000, 'x'));
    s.SetInt("GameMoney", 77);
    ASSERT_TRUE(s.Save());
  }
  SettingComponent r;
  r.SetFilePath(file);
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 77);
}

TEST_F(SettingFileFixture, FailingBackgroundSavesAreLoggedOnceToldOnceAndRetried) {
  WriteText(dir.File("blocked"), "x");  // a plain file where the store's folder should be
  SettingComponent s;
  s.SetFilePath(dir.File("blocked/settings.json"));
  s.SetWriteInBackground(true);
  for (int money = 1; money <= 40; ++money) {
    s.SetInt("GameMoney", money);
    // The result is ignored because a background save can fail after this call has returned;
    // PollWriter is what brings finished outcomes back to the store.
    s.Save();
    s.PollWriter();
  }
  EXPECT_FALSE(s.Flush());
  EXPECT_TRUE(s.IsDirty()) << "what failed is still to be saved";
  EXPECT_EQ(log.errors.size(), 1u) << "one line for the same failure, not one per save";
  EXPECT_TRUE(log.Mentions("blocked/settings.json"));
  EXPECT_EQ(s.TakeProblems(), SettingComponent::kSaveFailed);
  EXPECT_EQ(s.TakeProblems(), 0u);

  std::filesystem::remove(dir.File("blocked"));  // space again
  // No value is set before this call. The store is still dirty from the failures, so Flush alone
  // has to start a new attempt, and it writes the newest value, 40.
  EXPECT_TRUE(s.Flush()) << "the next save writes what the failed ones could not";
  SettingComponent r;
  r.SetFilePath(dir.File("blocked/settings.json"));
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 40);
  EXPECT_EQ(s.TakeProblems(), 0u);
}

// Moving the store to another file makes a new writer, which counts its saves from 1 again: a save
// it finishes still counts, and still ends an earlier failure.
TEST_F(SettingFileFixture, ASaveThroughANewWriterEndsAnEarlierFailure) {
  WriteText(dir.File("blocked"), "x");
  SettingComponent s;
  s.SetFilePath(dir.File("good/settings.json"));
  s.SetWriteInBackground(true);
  for (int money = 1; money <= 5; ++money) {
    s.SetInt("GameMoney", money);
    ASSERT_TRUE(s.Flush());
  }
  // The first writer has finished five saves by now. The writer made for the final path starts at
  // 1 again, and 1 compared directly with 5 would look like an old save and leave the failure
  // standing. The store's totals therefore have to carry on from one writer to the next.
  const uint64_t before = s.CompletedSaves();
  s.SetFilePath(dir.File("blocked/settings.json"));
  s.SetInt("GameMoney", 6);
  EXPECT_FALSE(s.Flush());
  s.SetFilePath(dir.File("good/settings.json"));
  s.SetInt("GameMoney", 7);
  EXPECT_TRUE(s.Flush()) << "the save went through: no failure is left standing";
  EXPECT_GT(s.CompletedSaves(), before);
  EXPECT_EQ(s.CompletedSaves(), s.SaveRequests());
  SettingComponent r;
  r.SetFilePath(dir.File("good/settings.json"));
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 7);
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
  // Works only because Load moved the folder out of the way: a regular file can not be renamed
  // over a directory.
  EXPECT_TRUE(d.Save());
}

TEST(SettingContent, FileNameFromContentStaysInsideTheSaveFolder) {
  TempDir dir;
  LogCapture log;
  // The folder is set for the class and not for one store, so it has to be reset at the end, or
  // later tests in this process would build paths inside a deleted folder.
  SettingComponent::SetSaveDirectory(dir.path + "/");
  struct Case {
    const char* json;
    std::string file;
    bool error;
  };
  // A refused name falls back to the default file with an error, so the store can still save. In
  // "a/../../b.json" the first step up only cancels "a"; the second leaves the folder, so looking
  // at the start of the name is not enough.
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
    // The folder was passed with a trailing slash and the expected path has just one, so joining
    // must not add a second.
    EXPECT_EQ(s.FilePath(), dir.path + "/" + c.file);
    EXPECT_EQ(!log.errors.empty(), c.error);
  }
  SettingComponent::SetSaveDirectory("");
  SettingComponent memoryOnly;
  memoryOnly.Deserialize(nlohmann::json::parse(R"({"fileName":"x.json"})"));
  EXPECT_EQ(memoryOnly.FilePath(), "");
}

TEST(SettingContent, SceneStoreLoadsOnAwakeAndFlushesUnsavedChangesWhenDestroyed) {
  framework::RegisterFrameworkSettingKinds();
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
    // Nothing here calls Load, so 40 shows that bringing up the scene did it.
    EXPECT_EQ(s->GetInt("GameMoney"), 40);
    s->SetInt("GameMoney", 41);  // not saved by the game: the store flushes it on the way out
  }
  // The registry outlives the world, so the store must have taken itself out of it; otherwise
  // callers would get a pointer to a destroyed object.
  EXPECT_EQ(framework::ServiceRegistry::Instance().Get<SettingComponent>(), nullptr);
  SettingComponent r;
  r.SetFilePath(dir.File("player.json"));
  ASSERT_TRUE(r.Load());
  EXPECT_EQ(r.GetInt("GameMoney"), 41);
  SettingComponent::SetSaveDirectory("");
}

// The first row is the control: it shows that the helper builds a file Decode accepts, so the
// refusals below are due to the entries. 4294967296 is 2 to the power 32, which cut down to 32
// bits would pass as 0. A repeated key is refused outright, with neither value winning.
TEST(SettingFileFormat, DecodeRejectsEntriesThatAreNotWhatWasWritten) {
  // Intact checksums over bad entries: the structure itself is checked too.
  auto withChecksum = [](const std::string& values) {
    // Parsing and dumping again brings the values into the compact form over which the checksum is
    // taken, so spacing in a table row can not cause a mismatch.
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
