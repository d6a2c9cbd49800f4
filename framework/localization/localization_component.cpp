/*
 * Holds the current language and a key-to-text store, and fills the store from dictionary texts. A
 * dictionary arrives either directly or as an asset through the resource component; both ways end
 * in ParseDictionary, where the installed helper adds its strings back through AddRawString. Asset
 * loads report their outcome as success or failure events. Lookups read the store and fill in
 * placeholders. A helper must be installed by the time a text is parsed.
 */
#include "framework/localization/localization_component.h"

#include <cstdint>
#include <cstdlib>

#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/resource/resource_component.h"
#include "framework/resource/service_events.h"

namespace framework {

using engine::Log;

// Forwards to the store through the back pointer that SetLocalizationHelper maintains; a helper
// that isn't installed gets false.
bool ILocalizationHelper::AddRawString(const std::string& key, const std::string& value) {
  return m_Localization && m_Localization->AddRawString(key, value);
}

LocalizationComponent::LocalizationComponent() : m_Language(SystemLanguage()) {}
LocalizationComponent::~LocalizationComponent() = default;

void LocalizationComponent::Deserialize(const nlohmann::json& data) {
  std::string name = engine::json::String(data, "language");
  if (name.empty()) return;
  Language language;
  // Settings override the system language chosen by the constructor; an empty or unknown name
  // keeps the language as it was.
  if (TryParseLanguage(name, language)) m_Language = language;
  else Log::Warning("Unknown language '{0}' in the localization settings.", name);
}

Language LocalizationComponent::SystemLanguage() {
  // Checked in POSIX order of precedence; a variable that is unset or empty passes the decision to
  // the next one.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) {
      std::string_view v(value);
      // The C and POSIX locales name no language, so the search ends here without trying the later
      // variables. The rfind call at position 0 is a prefix test that matches "C.UTF-8".
      if (v == "C" || v == "POSIX" || v.rfind("C.", 0) == 0) return Language::Unspecified;
      return LanguageFromLocale(v);
    }
  }
  return Language::Unspecified;
}

void LocalizationComponent::SetLanguage(Language language) {
  if (language == Language::Unspecified) {
    Log::Warning("Language is invalid.");
    return;
  }
  // Changes only the setting. Strings already stored stay, and since AddRawString keeps old
  // values, loading another language's dictionary takes effect for existing keys only after they
  // are removed.
  m_Language = language;
}

void LocalizationComponent::SetLocalizationHelper(std::unique_ptr<ILocalizationHelper> helper) {
  // The old helper is detached before the assignment below destroys it, so it no longer points at
  // this store while going away. Passing null just uninstalls the current helper.
  if (m_Helper) m_Helper->m_Localization = nullptr;
  m_Helper = std::move(helper);
  if (m_Helper) m_Helper->m_Localization = this;
}

bool LocalizationComponent::ParseDictionary(const std::string& dictionaryText, const std::any& userData) {
  if (!m_Helper) {
    Log::Error("Localization helper is invalid: set one before parsing dictionaries.");
    return false;
  }
  bool ok = false;
  // A false result from Guard counts as a failed parse, whatever ok holds. Strings the helper
  // added before failing are not rolled back here.
  if (!engine::World::Guard("parse dictionary", [&] { ok = m_Helper->ParseDictionary(dictionaryText, userData); }))
    return false;
  return ok;
}

void LocalizationComponent::LoadDictionary(const std::string& dictionaryName, const std::string& dictionaryAssetName,
                                           int priority, std::any userData) {
  // This path raises no event, so a caller waiting for success or failure hears nothing; a missing
  // resource component below does raise the failure event.
  if (dictionaryName.empty()) {
    Log::Warning("Dictionary name is invalid.");
    return;
  }
  auto* resource = ServiceRegistry::Instance().Get<ResourceComponent>();
  if (!resource) {
    Log::Error("There is no resource component to load dictionary '{0}' with.", dictionaryName);
    RaiseEvent(this, std::make_shared<LoadDictionaryFailureEventArgs>(
                         dictionaryName, dictionaryAssetName, "There is no resource component.", std::move(userData)));
    return;
  }
  // The callbacks may run after this component is gone, so they test this weak handle before
  // touching any member.
  auto alive = engine::Weak(this);
  LoadAssetCallbacks callbacks;
  callbacks.success = [this, alive, dictionaryName](const std::string& assetName, const AssetPtr& asset,
                                                    float duration, const std::any& ud) {
    if (!alive) return;
    std::string error;
    // The helper is looked up when the asset arrives, not when the load was requested, so it may
    // be installed in between. Testing it here gives the event a more precise message than a
    // failed parse would.
    if (!m_Helper) error = "Localization helper is invalid.";
    else if (!ParseDictionary(asset->Text(), ud)) error = "Can not parse dictionary asset '" + assetName + "'.";
    if (!error.empty()) {
      Log::Warning("Load dictionary '{0}' failure: {1}", dictionaryName, error);
      RaiseEvent(this, std::make_shared<LoadDictionaryFailureEventArgs>(dictionaryName, assetName, error, ud));
      return;
    }
    RaiseEvent(this, std::make_shared<LoadDictionarySuccessEventArgs>(dictionaryName, assetName, duration, ud));
  };
  callbacks.failure = [this, alive, dictionaryName](const std::string& assetName, LoadResourceStatus,
                                                    const std::string& error, const std::any& ud) {
    if (!alive) return;
    Log::Warning("Load dictionary '{0}' failure: {1}", dictionaryName, error);
    RaiseEvent(this, std::make_shared<LoadDictionaryFailureEventArgs>(dictionaryName, assetName, error, ud));
  };
  resource->LoadAsset(dictionaryAssetName, priority, std::move(callbacks), std::move(userData));
}

bool LocalizationComponent::AddRawString(const std::string& key, const std::string& value) {
  if (key.empty()) return false;
  // emplace doesn't overwrite: adding "A" and then "B" under one key leaves "A" and returns false
  // the second time.
  return m_Strings.emplace(key, value).second;
}

std::string LocalizationComponent::GetRawString(const std::string& key) const {
  auto it = m_Strings.find(key);
  // A missing key and a stored empty text look the same here; HasRawString tells them apart.
  return it == m_Strings.end() ? std::string() : it->second;
}

std::string LocalizationComponent::GetString(const std::string& key, const std::vector<std::string>& args) const {
  auto it = m_Strings.find(key);
  if (it == m_Strings.end()) return "<NoKey>" + key;
  // With no arguments the text skips formatting, so a "{0}" in it is returned as written.
  if (args.empty()) return it->second;
  return engine::FormatPlaceholders(it->second, args);
}

std::string LocalizationComponent::AnyToText(const std::any& value) {
  if (!value.has_value()) return {};
  // The type must match exactly, as any_cast does no conversions: a short, for example, matches
  // none of the cases and ends as "?".
  const std::type_info& t = value.type();
  if (t == typeid(int)) return std::to_string(std::any_cast<int>(value));
  if (t == typeid(int64_t)) return std::to_string(std::any_cast<int64_t>(value));
  if (t == typeid(unsigned)) return std::to_string(std::any_cast<unsigned>(value));
  if (t == typeid(float)) return engine::detail::ToLogText(std::any_cast<float>(value));
  if (t == typeid(double)) return engine::detail::ToLogText(std::any_cast<double>(value));
  if (t == typeid(bool)) return std::any_cast<bool>(value) ? "True" : "False";
  if (t == typeid(std::string)) return std::any_cast<std::string>(value);
  if (t == typeid(const char*)) {
    const char* s = std::any_cast<const char*>(value);
    // Building a std::string from a null pointer is undefined, so null becomes empty text.
    return s ? s : "";
  }
  return "?";
}

std::string LocalizationComponent::GetStringArgs(const std::string& key, const std::vector<std::any>& args) const {
  std::vector<std::string> texts;
  texts.reserve(args.size());
  for (const auto& a : args) texts.push_back(AnyToText(a));
  // The vector overload wins over the variadic template because a non-template function is
  // preferred on an equal match, so each text fills its own placeholder.
  return GetString(key, texts);
}

}  // namespace framework
