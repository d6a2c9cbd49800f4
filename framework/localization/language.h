#pragma once
// Languages by name ("English", "ChineseSimplified"), as saved settings and dictionaries write them.
#include <string>
#include <string_view>
#include <vector>

namespace framework {

enum class Language {
  Unspecified = 0,
  Arabic,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hindi,
  Hungarian,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Malay,
  Norwegian,
  Polish,
  PortugueseBrazil,
  PortuguesePortugal,
  Romanian,
  Russian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

/// The enum value's name ("English"); "Unspecified" for values outside the enum.
const char* LanguageName(Language language);
/// Parses a language name (letter case ignored, surrounding blanks allowed). False for anything else.
bool TryParseLanguage(std::string_view name, Language& language);
/// Every language but Unspecified.
const std::vector<Language>& AllLanguages();
/// The language of a POSIX locale name ("zh_TW.UTF-8", "en_US", "ko"); Unspecified when unknown.
Language LanguageFromLocale(std::string_view locale);

}  // namespace framework
