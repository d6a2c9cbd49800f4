/*
 * Checks LocalizationComponent: string storage and formatting, dictionary files loaded over
 * several frames, and the conversion of language names and system locales to Language values. The
 * component leaves parsing to a helper, and the simple line parser here fills that role, adding
 * strings through AddRawString as it reads. Loading reports by event after some frames, whereas
 * AddRawString, GetString and ParseDictionary answer at once.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "framework/localization/localization_component.h"
#include "tests/framework/resource/content_fixture.h"

using framework::Language;
using framework::LocalizationComponent;

namespace {

// "key=value" lines; a line "fail" makes the parse fail after the lines before it were added.
class LineHelper : public framework::ILocalizationHelper {
 public:
  // Splits at the first '=', so a value may hold more of them: "Hello=Hi {0}" has it at index 5
  // and gives key Hello and value "Hi {0}". Lines without one are skipped. A refused AddRawString,
  // as for a repeated key, fails the parse, and strings added earlier are not taken back.
  bool ParseDictionary(const std::string& text, const std::any&) override {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (line == "fail") return false;
      auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      if (!AddRawString(line.substr(0, eq), line.substr(eq + 1))) return false;
    }
    return true;
  }
};

class LocalizationTest : public quellar_test::ContentFixture {
 protected:
  void SetUp() override {
    ContentFixture::SetUp();
    loc = root->AddComponent<LocalizationComponent>();
    // Parsing fails without a helper, so one is set before a test body runs; the component takes
    // ownership of it.
    loc->SetLocalizationHelper(std::make_unique<LineHelper>());
  }
  LocalizationComponent* loc = nullptr;
};

TEST_F(LocalizationTest, GetStringFormatsArgumentsAndShowsMissingKeys) {
  ASSERT_TRUE(loc->AddRawString("Money", "{0} coins"));
  ASSERT_TRUE(loc->AddRawString("Pair", "{1} then {0}"));
  ASSERT_TRUE(loc->AddRawString("Plain", "no placeholders"));
  // Doubled braces are an escape: "{{0}}" comes out as "{0}" and takes no argument, while the
  // single pair is filled.
  ASSERT_TRUE(loc->AddRawString("Braces", "{{0}} is {0}"));
  EXPECT_EQ(loc->GetString("Money", 1200), "1200 coins");
  EXPECT_EQ(loc->GetString("Money", 0), "0 coins");
  EXPECT_EQ(loc->GetString("Money", 2.5f), "2.5 coins");
  // The number selects the argument, counted from 0, so {1} is b and comes first.
  EXPECT_EQ(loc->GetString("Pair", "a", std::string("b")), "b then a");
  EXPECT_EQ(loc->GetString("Pair", 1), "{1} then 1") << "a placeholder without its argument stays";
  EXPECT_EQ(loc->GetString("Plain"), "no placeholders");
  EXPECT_EQ(loc->GetString("Braces", 3), "{0} is 3");
  EXPECT_EQ(loc->GetStringArgs("Pair", {std::any(7), std::any(std::string("x"))}), "x then 7");
  EXPECT_EQ(loc->GetStringArgs("Money", {std::any(true)}), "True coins");
  EXPECT_EQ(loc->GetString("Menu.Missing"), "<NoKey>Menu.Missing");
  EXPECT_EQ(loc->GetString("Menu.Missing", 5), "<NoKey>Menu.Missing");
  EXPECT_EQ(loc->GetRawString("Money"), "{0} coins");
  // The raw lookup returns an empty string for a missing key, without the marker that GetString
  // puts before the key.
  EXPECT_EQ(loc->GetRawString("Menu.Missing"), "");
}

TEST_F(LocalizationTest, AddRawStringRefusesEmptyAndRepeatedKeys) {
  struct Case {
    std::string key;
    std::string value;
    bool added;
  } cases[] = {{"A", "first", true}, {"A", "second", false}, {"", "x", false}, {"a", "lower case is another key", true}};
  for (const auto& c : cases) EXPECT_EQ(loc->AddRawString(c.key, c.value), c.added) << "key '" << c.key << "'";
  EXPECT_EQ(loc->GetString("A"), "first") << "the first value stays";
  EXPECT_TRUE(loc->HasRawString("a"));
  EXPECT_FALSE(loc->HasRawString(""));
  EXPECT_EQ(loc->DictionaryCount(), 2);
  EXPECT_TRUE(loc->RemoveRawString("a"));
  EXPECT_FALSE(loc->HasRawString("a"));
}

TEST_F(LocalizationTest, LoadDictionaryReportsOnALaterFrame) {
  Write("Assets/GameMain/Localization/English/Dictionaries/Default.xml", "Hello=Hi {0}\nBye=See you\n");
  Write("Assets/GameMain/Localization/English/Dictionaries/Broken.xml", "Early=kept\nfail\nLate=never\n");
  // Hello is already stored when this file is loaded, so its only line is refused and the parse
  // fails. That needs Default to load first.
  Write("Assets/GameMain/Localization/English/Dictionaries/Dup.xml", "Hello=again\n");
  auto ok = Watch<framework::LoadDictionarySuccessEventArgs>();
  auto failed = Watch<framework::LoadDictionaryFailureEventArgs>();

  loc->LoadDictionary("Default", "Assets/GameMain/Localization/English/Dictionaries/Default.xml", 100, std::any(1));
  EXPECT_FALSE(loc->HasRawString("Hello"));
  Frames(3);
  ASSERT_EQ(ok->size(), 1u);
  EXPECT_EQ(ok->front().event.DictionaryName(), "Default");
  EXPECT_EQ(std::any_cast<int>(ok->front().event.UserData()), 1);
  EXPECT_EQ(loc->GetString("Hello", "Ann"), "Hi Ann");

  struct Case {
    const char* name;
    std::string asset;
    std::string messagePart;
  } cases[] = {
      {"Broken", "Assets/GameMain/Localization/English/Dictionaries/Broken.xml", "Broken.xml"},
      {"Dup", "Assets/GameMain/Localization/English/Dictionaries/Dup.xml", "Dup.xml"},
      {"Gone", "Assets/GameMain/Localization/English/Dictionaries/Gone.xml", "Gone.xml"},
  };
  // Three different causes end in the same failure event: a parse that gives up, a repeated key
  // and a file that does not exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    failed->clear();
    loc->LoadDictionary(c.name, c.asset, 100);
    Frames(3);
    ASSERT_EQ(failed->size(), 1u);
    EXPECT_EQ(failed->front().event.DictionaryName(), c.name);
    EXPECT_NE(failed->front().event.ErrorMessage().find(c.messagePart), std::string::npos)
        << failed->front().event.ErrorMessage();
  }
  EXPECT_EQ(loc->GetString("Early"), "kept") << "strings added before a failure stay";
  EXPECT_FALSE(loc->HasRawString("Late"));
  EXPECT_EQ(loc->GetString("Hello", "Ann"), "Hi Ann") << "a duplicate does not overwrite";
}

TEST_F(LocalizationTest, AnEmptyDictionaryNameLoadsNothing) {
  auto ok = Watch<framework::LoadDictionarySuccessEventArgs>();
  auto failed = Watch<framework::LoadDictionaryFailureEventArgs>();
  loc->LoadDictionary("", "whatever.xml", 0);
  Frames(3);
  EXPECT_TRUE(ok->empty());
  // An empty name is refused with a warning only, so a caller waiting for either event gets none.
  EXPECT_TRUE(failed->empty());
  EXPECT_TRUE(Warned("Dictionary name is invalid."));
}

TEST_F(LocalizationTest, ParsingWithoutAHelperFailsCleanly) {
  loc->SetLocalizationHelper(nullptr);
  // A null helper may be set; parsing then returns false and stores nothing.
  EXPECT_FALSE(loc->ParseDictionary("A=b"));
  EXPECT_FALSE(loc->HasRawString("A"));
}

TEST(Languages, NamesParseBothWays) {
  for (Language l : framework::AllLanguages()) {
    Language parsed = Language::Unspecified;
    ASSERT_TRUE(framework::TryParseLanguage(framework::LanguageName(l), parsed)) << framework::LanguageName(l);
    EXPECT_EQ(parsed, l);
  }
  // Case and surrounding spaces are ignored. A number such as 7 is refused, so the numeric value
  // of a language does not pass as a name.
  struct Case {
    const char* text;
    bool ok;
    Language language;
  } cases[] = {{"English", true, Language::English},
               {"english", true, Language::English},
               {" Korean ", true, Language::Korean},
               {"ChineseTraditional", true, Language::ChineseTraditional},
               {"French", true, Language::French},
               {"Klingon", false, Language::Unspecified},
               {"", false, Language::Unspecified},
               {"7", false, Language::Unspecified}};
  for (const auto& c : cases) {
    Language parsed = Language::Unspecified;
    EXPECT_EQ(framework::TryParseLanguage(c.text, parsed), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(parsed, c.language) << c.text;
    }
  }
}

TEST(Languages, LocalesMapToLanguages) {
  // The encoding after the dot and the modifier after @ play no part. The region matters where a
  // language has variants: zh_CN is simplified, zh_TW and zh_HK traditional. A language code
  // alone, as in ko, is enough, and an unknown or empty locale gives Unspecified.
  struct Case {
    const char* locale;
    Language language;
  } cases[] = {{"en_US.UTF-8", Language::English},   {"zh_CN.UTF-8", Language::ChineseSimplified},
               {"zh_TW", Language::ChineseTraditional}, {"zh_HK.UTF-8", Language::ChineseTraditional},
               {"ko_KR.UTF-8", Language::Korean},     {"ko", Language::Korean},
               {"pt_BR", Language::PortugueseBrazil}, {"de_DE@euro", Language::German},
               {"xx_YY", Language::Unspecified},      {"", Language::Unspecified}};
  for (const auto& c : cases) EXPECT_EQ(framework::LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST_F(LocalizationTest, SetLanguageIgnoresUnspecified) {
  loc->SetLanguage(Language::Korean);
  // Ignored, so the Korean set before it stays.
  loc->SetLanguage(Language::Unspecified);
  EXPECT_EQ(loc->GetLanguage(), Language::Korean);
}

}  // namespace
