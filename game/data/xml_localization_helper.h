#pragma once
// Reads the game's dictionary XML: <Dictionaries><Dictionary Language="English"><String Key=".." Value=".."/>
// Only the dictionaries of the current language are read.
#include <string>

#include "framework/localization/localization_helper.h"

namespace Quellar {

class XmlLocalizationHelper : public framework::ILocalizationHelper {
 public:
  /// False when a key can not be added (invalid or duplicate) or the XML is malformed.
  bool ParseDictionary(const std::string& dictionaryString, const std::any& userData) override;
};

}  // namespace Quellar
