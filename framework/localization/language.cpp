/*
 * Converts between languages, their names and POSIX locale strings. One constant table drives the
 * name lookup, the name parser and the list of selectable languages, so these agree with each
 * other. Locale strings go through a separate table of two-letter codes, with Chinese and
 * Portuguese decided beforehand because they also depend on the country.
 */
#include "framework/localization/language.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace framework {

namespace {
struct Entry {
  Language language;
  const char* name;
};
// A new enum value needs a row here, otherwise it prints as "Unspecified", can't be parsed and is
// absent from AllLanguages. The row order is also the order of that list.
constexpr Entry kNames[] = {
    {Language::Unspecified, "Unspecified"},
    {Language::Arabic, "Arabic"},
    {Language::ChineseSimplified, "ChineseSimplified"},
    {Language::ChineseTraditional, "ChineseTraditional"},
    {Language::Czech, "Czech"},
    {Language::Danish, "Danish"},
    {Language::Dutch, "Dutch"},
    {Language::English, "English"},
    {Language::Finnish, "Finnish"},
    {Language::French, "French"},
    {Language::German, "German"},
    {Language::Greek, "Greek"},
    {Language::Hebrew, "Hebrew"},
    {Language::Hindi, "Hindi"},
    {Language::Hungarian, "Hungarian"},
    {Language::Indonesian, "Indonesian"},
    {Language::Italian, "Italian"},
    {Language::Japanese, "Japanese"},
    {Language::Korean, "Korean"},
    {Language::Malay, "Malay"},
    {Language::Norwegian, "Norwegian"},
    {Language::Polish, "Polish"},
    {Language::PortugueseBrazil, "PortugueseBrazil"},
    {Language::PortuguesePortugal, "PortuguesePortugal"},
    {Language::Romanian, "Romanian"},
    {Language::Russian, "Russian"},
    {Language::Spanish, "Spanish"},
    {Language::Swedish, "Swedish"},
    {Language::Thai, "Thai"},
    {Language::Turkish, "Turkish"},
    {Language::Ukrainian, "Ukrainian"},
    {Language::Vietnamese, "Vietnamese"},
};

// The size check comes first because std::equal reads as many characters from b as a has. The
// casts to unsigned char are needed because tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Returns a string literal from the table, so the pointer stays valid and must not be freed.
const char* LanguageName(Language language) {
  for (const auto& e : kNames)
    if (e.language == language) return e.name;
  return "Unspecified";
}

// Trims by narrowing the view, so nothing is copied. On failure the output argument is left
// untouched. "Unspecified" is a row of the table too, so it parses successfully.
bool TryParseLanguage(std::string_view name, Language& language) {
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  for (const auto& e : kNames) {
    if (EqualsIgnoreCase(name, e.name)) {
      language = e.language;
      return true;
    }
  }
  return false;
}

const std::vector<Language>& AllLanguages() {
  // Built on the first call and kept for the life of the process, so callers may hold on to the
  // reference.
  static const std::vector<Language> all = [] {
    std::vector<Language> v;
    for (const auto& e : kNames)
      if (e.language != Language::Unspecified) v.push_back(e.language);
    return v;
  }();
  return all;
}

Language LanguageFromLocale(std::string_view locale) {
  // "ll_CC.charset@modifier": language, then country.
  size_t cut = locale.find_first_of(".@");
  // Drops charset and modifier: "zh_TW.UTF-8" becomes "zh_TW", which then splits into "zh" and
  // "TW" and gives ChineseTraditional.
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  std::string lang, country;
  size_t sep = locale.find_first_of("_-");
  // Without a separator sep is npos, so substr takes the whole text: "ko" gives language "ko" and
  // an empty country.
  lang = std::string(locale.substr(0, sep));
  if (sep != std::string_view::npos) country = std::string(locale.substr(sep + 1));
  for (auto& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (lang == "zh") {
    // HANT is the script tag of "zh-Hant", which lands in the country part. Plain "zh" falls
    // through to Simplified.
    if (country == "TW" || country == "HK" || country == "MO" || country == "HANT") return Language::ChineseTraditional;
    return Language::ChineseSimplified;
  }
  // Only Brazil selects the Brazilian variant; "pt" alone counts as European Portuguese.
  if (lang == "pt") return country == "BR" ? Language::PortugueseBrazil : Language::PortuguesePortugal;
  static const std::pair<const char*, Language> kCodes[] = {
      {"ar", Language::Arabic},     {"cs", Language::Czech},      {"da", Language::Danish},
      {"nl", Language::Dutch},      {"en", Language::English},    {"fi", Language::Finnish},
      {"fr", Language::French},     {"de", Language::German},     {"el", Language::Greek},
      {"he", Language::Hebrew},     {"hi", Language::Hindi},      {"hu", Language::Hungarian},
      {"id", Language::Indonesian}, {"it", Language::Italian},    {"ja", Language::Japanese},
      {"ko", Language::Korean},     {"ms", Language::Malay},      {"nb", Language::Norwegian},
      {"nn", Language::Norwegian},  {"no", Language::Norwegian},  {"pl", Language::Polish},
      {"ro", Language::Romanian},   {"ru", Language::Russian},    {"es", Language::Spanish},
      {"sv", Language::Swedish},    {"th", Language::Thai},       {"tr", Language::Turkish},
      {"uk", Language::Ukrainian},  {"vi", Language::Vietnamese},
  };
  for (const auto& [code, language] : kCodes)
    if (lang == code) return language;
  return Language::Unspecified;
}

}  // namespace framework
