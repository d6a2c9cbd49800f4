#pragma once
// Parses dictionary texts into the localization store. The game supplies the concrete parser.
#include <any>
#include <string>

namespace framework {

class LocalizationComponent;

class ILocalizationHelper {
 public:
  ILocalizationHelper() = default;
  ILocalizationHelper(const ILocalizationHelper&) = delete;
  ILocalizationHelper& operator=(const ILocalizationHelper&) = delete;
  virtual ~ILocalizationHelper() = default;

  /// Adds the text's strings (through AddRawString); false when the text is unusable.
  virtual bool ParseDictionary(const std::string& dictionaryText, const std::any& userData) = 0;

  /// The store the helper fills; set when the helper is installed.
  LocalizationComponent* Localization() const { return m_Localization; }
  /// Adds one string to the store; false on an empty or repeated key (or when not installed).
  bool AddRawString(const std::string& key, const std::string& value);

 private:
  friend class LocalizationComponent;
  LocalizationComponent* m_Localization = nullptr;
};

}  // namespace framework
