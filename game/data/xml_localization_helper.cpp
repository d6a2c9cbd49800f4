/*
 * Feeds the strings of the current language from a dictionary XML text into the localization
 * component. The text is parsed whole before the first string is added, so a malformed document
 * adds nothing. Elements with other names and dictionaries of other languages are passed over.
 */
#include "game/data/xml_localization_helper.h"

#include <pugixml.hpp>

#include "engine/core/log.h"
#include "framework/localization/localization_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {

namespace {
bool AddRawStringTo(framework::LocalizationComponent& loc, const std::string& key, const std::string& value) {
  return loc.AddRawString(key, value);
}
}  // namespace

bool XmlLocalizationHelper::ParseDictionary(const std::string& dictionaryString, const std::any& /*userData*/) {
  // The helper's own component comes first; the game's shared one is the fallback.
  framework::LocalizationComponent* loc = Localization() ? Localization() : GameEntry::Localization();
  if (!loc) {
    engine::Log::Error("Localization is not available.");
    return false;
  }
  const std::string currentLanguage = framework::LanguageName(loc->GetLanguage());
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(dictionaryString.data(), dictionaryString.size());
  if (!parsed) {
    // A malformed document is reported as a failed parse rather than ending the caller.
    engine::Log::Error("Dictionary XML is malformed at offset {0}: {1}", parsed.offset, parsed.description());
    return false;
  }
  // Without this root, pugixml gives an empty node with no children: the loop does not run and the
  // parse counts as successful.
  pugi::xml_node root = doc.child("Dictionaries");
  for (pugi::xml_node dictionary : root.children()) {
    if (std::string(dictionary.name()) != "Dictionary") continue;
    // The match is exact, including case. A missing attribute reads as an empty string and not as
    // null.
    if (currentLanguage != dictionary.attribute("Language").value()) continue;
    for (pugi::xml_node s : dictionary.children()) {
      if (std::string(s.name()) != "String") continue;
      std::string key = s.attribute("Key").value();
      std::string value = s.attribute("Value").value();
      if (!AddRawStringTo(*loc, key, value)) {
        engine::Log::Warning("Can not add raw string with key '{0}' which may be invalid or duplicate.", key);
        // The first refused key ends the parse; strings added before it are not taken back here.
        return false;
      }
    }
  }
  return true;
}

}  // namespace Quellar
