#pragma once
// Current language and the string store. Dictionaries are parsed by the installed helper; GetString
// formats {0}, {1}, ... with its arguments. A key that is not in the store gives "<NoKey>" + key, so a
// missing entry shows on screen instead of failing.
//
//   localization->SetLocalizationHelper(std::make_unique<XmlLocalizationHelper>());
//   localization->LoadDictionary("Default", assetName, 100, userData);  // events on a later frame
//   localization->GetString("Menu.Money", 1200);
#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "framework/base/service_registry.h"
#include "framework/event/game_event_args.h"
#include "framework/localization/language.h"
#include "framework/localization/localization_helper.h"

namespace framework {

class LoadDictionarySuccessEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadDictionarySuccessEventArgs>();
  int Id() const override { return EventId; }
  LoadDictionarySuccessEventArgs(std::string name, std::string assetName, float duration, std::any userData)
      : m_DictionaryName(std::move(name)),
        m_DictionaryAssetName(std::move(assetName)),
        m_Duration(duration),
        m_UserData(std::move(userData)) {}
  const std::string& DictionaryName() const { return m_DictionaryName; }
  const std::string& DictionaryAssetName() const { return m_DictionaryAssetName; }
  float Duration() const { return m_Duration; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_DictionaryName;
  std::string m_DictionaryAssetName;
  float m_Duration;
  std::any m_UserData;
};

class LoadDictionaryFailureEventArgs : public GameEventArgs {
 public:
  static inline const int EventId = EventIdOf<LoadDictionaryFailureEventArgs>();
  int Id() const override { return EventId; }
  LoadDictionaryFailureEventArgs(std::string name, std::string assetName, std::string error, std::any userData)
      : m_DictionaryName(std::move(name)),
        m_DictionaryAssetName(std::move(assetName)),
        m_ErrorMessage(std::move(error)),
        m_UserData(std::move(userData)) {}
  const std::string& DictionaryName() const { return m_DictionaryName; }
  const std::string& DictionaryAssetName() const { return m_DictionaryAssetName; }
  const std::string& ErrorMessage() const { return m_ErrorMessage; }
  const std::any& UserData() const { return m_UserData; }

 private:
  std::string m_DictionaryName;
  std::string m_DictionaryAssetName;
  std::string m_ErrorMessage;
  std::any m_UserData;
};

class LocalizationComponent : public ServiceComponent {
 public:
  LocalizationComponent();
  ~LocalizationComponent() override;

  /// The current language; starts as the system language.
  Language GetLanguage() const { return m_Language; }
  void SetLanguage(Language language);
  /// The machine's language (from LC_ALL, LC_MESSAGES or LANG); Unspecified when unknown.
  static Language SystemLanguage();

  void SetLocalizationHelper(std::unique_ptr<ILocalizationHelper> helper);
  ILocalizationHelper* LocalizationHelper() const { return m_Helper.get(); }

  /// Parses a dictionary text now through the helper. False without a helper or when it fails.
  bool ParseDictionary(const std::string& dictionaryText, const std::any& userData = {});
  /// Loads a dictionary asset through the resource component and parses it on a later frame, raising
  /// LoadDictionarySuccessEventArgs or LoadDictionaryFailureEventArgs. An empty name loads nothing.
  void LoadDictionary(const std::string& dictionaryName, const std::string& dictionaryAssetName, int priority,
                      std::any userData = {});

  /// False when the key is empty or already present (the old value stays).
  bool AddRawString(const std::string& key, const std::string& value);
  bool HasRawString(const std::string& key) const { return m_Strings.count(key) > 0; }
  /// The stored value unformatted, or "" when missing.
  std::string GetRawString(const std::string& key) const;
  bool RemoveRawString(const std::string& key) { return m_Strings.erase(key) > 0; }
  void RemoveAllRawStrings() { m_Strings.clear(); }
  int DictionaryCount() const { return static_cast<int>(m_Strings.size()); }

  /// The value with {n} replaced by the n-th argument; "<NoKey>" + key when missing. A placeholder
  /// without an argument stays as written.
  std::string GetString(const std::string& key, const std::vector<std::string>& args) const;
  template <typename... A>
  std::string GetString(const std::string& key, const A&... args) const {
    return GetString(key, std::vector<std::string>{engine::detail::ToLogText(args)...});
  }
  /// As GetString with boxed arguments (int, float, double, bool, text; others show as "?").
  std::string GetStringArgs(const std::string& key, const std::vector<std::any>& args) const;
  static std::string AnyToText(const std::any& value);

  void Deserialize(const nlohmann::json& data) override;

 private:
  Language m_Language;
  std::unique_ptr<ILocalizationHelper> m_Helper;
  std::unordered_map<std::string, std::string> m_Strings;
};

}  // namespace framework
