/*
 * Fills the game's tuning values from JSON and picks a default quality level for a device. Both
 * the configuration file and the start scene's data end in Apply, where ConfigReader checks each
 * value and leaves the field alone when it is bad. Apply also reads the build info and default
 * dictionary files into memory as plain text. InitBuildInfo and InitDefaultDictionary parse those
 * texts later, so they have to run after loading.
 */
#include "game/data/config_component.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/device.h"
#include "engine/core/content_file.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/base/base_component.h"
#include "framework/localization/localization_component.h"
#include "game/data/json_helper.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Log;

QualityLevelType DeviceModelConfig::GetDefaultQualityLevel() const {
  if (auto level = Find(engine::Device::Model())) return *level;
  // A desktop whose product name the table does not list is still a desktop, not an unknown phone.
  if (engine::Device::IsDesktop())
    if (auto level = Find(engine::Device::kDesktopModel)) return *level;
  return QualityLevelType::Fastest;
}

// Has no desktop fallback, unlike the overload without a parameter: an unlisted name gives Fastest
// directly.
QualityLevelType DeviceModelConfig::GetDefaultQualityLevel(const std::string& deviceModel) const {
  return Find(deviceModel).value_or(QualityLevelType::Fastest);
}

std::optional<QualityLevelType> DeviceModelConfig::Find(const std::string& deviceModel) const {
  // The first match wins, so a later entry with the same model name has no effect until the
  // earlier one is removed.
  for (const auto& m : m_DeviceModels)
    if (m.ModelName() == deviceModel) return m.QualityLevel();
  return std::nullopt;
}

bool DeviceModelConfig::RemoveDeviceModelAt(int index) {
  // Has to come before the iterator arithmetic below, which is undefined outside the list. With 3
  // entries, 0 to 2 pass while -1 and 3 are refused.
  if (index < 0 || index >= static_cast<int>(m_DeviceModels.size())) {
    Log::Warning("Device model index '{0}' is out of range.", index);
    return false;
  }
  // Later entries move down by one, so when removing several, go from the highest index to the
  // lowest.
  m_DeviceModels.erase(m_DeviceModels.begin() + index);
  return true;
}

ConfigComponent::ConfigComponent() = default;

namespace {
// An empty optional marks a failed read, as distinct from an empty text, though both Init methods
// treat the two alike.
std::optional<std::string> ReadTextFile(const std::string& path) {
  std::string bytes;
  if (!engine::ContentFile::Read(path, bytes)) return std::nullopt;
  return bytes;
}

// "Assets/GameMain/Configs/Config.json" gives "Assets/GameMain/Configs". A path without a slash
// gives an empty string, which Apply takes as having no folder to prepend.
std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

void ConfigComponent::Deserialize(const nlohmann::json& data) {
  // The file is applied first and the scene's own keys after it, so a key present in both ends
  // with the scene's value. A file that fails to load is logged and the scene's keys still apply.
  if (data.contains("configFile") && data["configFile"].is_string())
    LoadFromFile(data["configFile"].get<std::string>());
  Apply(data, "", "the start scene");
}

bool ConfigComponent::LoadFromFile(const std::string& contentPath) {
  std::string full = engine::ObjectLoader::ResolvePath(contentPath);
  nlohmann::json j;
  // Turns a failed read or parse into a logged error and false, so a bad file does not stop the
  // caller. No field has been touched at this point.
  try {
    j = engine::ObjectLoader::ReadJsonFile(full);
  } catch (const std::exception& e) {
    Log::Error("Can not load configuration '{0}': {1}", contentPath, e.what());
    return false;
  }
  // Apply returns silently on anything but an object, so a file holding, say, an array is reported
  // here.
  if (!j.is_object()) {
    Log::Error("Can not load configuration '{0}': it is not a JSON object.", contentPath);
    return false;
  }
  LoadFromJson(j, FolderOf(contentPath), contentPath);
  return true;
}

namespace {

// Reads the keys of one configuration document. A value of the wrong kind or outside its range is
// an error naming the file and the key, and the field keeps its value (the default).
class ConfigReader {
 public:
  // Both arguments are kept as references, so the document and the source name must outlive the
  // reader.
  ConfigReader(const nlohmann::json& c, const std::string& source) : m_C(c), m_Source(source) {}

  void Float(const char* key, float& field, float lo, float hi) {
    const nlohmann::json* v = Find(key);
    if (!v) return;
    if (!v->is_number()) return Bad(key, *v, "is not a number", Text(field));
    // The range is checked on the double before narrowing, so a number too large for a float is
    // refused rather than converted.
    const double d = v->get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, would be
    // refused too.
    if (!(d >= lo && d <= hi)) return Bad(key, *v, Range(lo, hi), Text(field));
    field = static_cast<float>(d);
  }

  void Int(const char* key, int& field, int lo, int hi) {
    const nlohmann::json* v = Find(key);
    if (!v) return;
    // The JSON kind decides, not the numeric value: 8 is accepted but 8.0 is stored as a floating
    // number and refused.
    if (!v->is_number_integer()) return Bad(key, *v, "is not a whole number", std::to_string(field));
    // Unsigned beyond the int64 range reads as negative and so fails the check too.
    const bool fits = (!v->is_number_unsigned() || v->get<uint64_t>() <= static_cast<uint64_t>(hi)) &&
                      v->get<int64_t>() >= lo && v->get<int64_t>() <= hi;
    if (!fits) return Bad(key, *v, Range(lo, hi), std::to_string(field));
    field = static_cast<int>(v->get<int64_t>());
  }

  void String(const char* key, std::string& field) {
    const nlohmann::json* v = Find(key);
    if (!v) return;
    if (!v->is_string()) return Bad(key, *v, "is not a text", "'" + field + "'");
    field = v->get<std::string>();
  }

  void Vector(const char* key, engine::Vector3& field, float limit) {
    const nlohmann::json* v = Find(key);
    if (!v) return;
    const std::string was = "[" + Text(field.x) + ", " + Text(field.y) + ", " + Text(field.z) + "]";
    if (!v->is_array() || v->size() != 3) return Bad(key, *v, "is not an array of 3 numbers", was);
    // Collected in a local first, so a bad third element cannot leave the field half changed.
    engine::Vector3 out;
    for (int i = 0; i < 3; ++i) {
      const auto& e = (*v)[static_cast<size_t>(i)];
      if (!e.is_number() || !(std::fabs(e.get<double>()) <= limit)) return Bad(key, *v, Range(-limit, limit), was);
      out[i] = static_cast<float>(e.get<double>());
    }
    field = out;
  }

  void Floats(const char* key, std::vector<float>& field, float lo, float hi, size_t maxCount) {
    const nlohmann::json* v = Find(key);
    if (!v) return;
    const std::string was = std::to_string(field.size()) + " values";
    // An empty list is an error, so this method never replaces a field with an empty one.
    if (!v->is_array() || v->empty() || v->size() > maxCount)
      return Bad(key, *v, "is not an array of 1.." + std::to_string(maxCount) + " numbers", was);
    // Gathered aside like the vector's parts: one bad element rejects the whole list and the old
    // values stay.
    std::vector<float> out;
    for (const auto& e : *v) {
      if (!e.is_number() || !(e.get<double>() >= lo && e.get<double>() <= hi)) return Bad(key, *v, Range(lo, hi), was);
      out.push_back(static_cast<float>(e.get<double>()));
    }
    field = std::move(out);
  }

  const nlohmann::json* Find(const char* key) const {
    // A key holding JSON null is still found, so the typed readers report it as the wrong kind
    // instead of treating it as absent.
    auto it = m_C.find(key);
    return it == m_C.end() ? nullptr : &*it;
  }

  void Bad(const std::string& key, const nlohmann::json& v, const std::string& why, const std::string& kept) const {
    std::string shown = v.dump();
    // Keeps a large value from flooding the log: 77 characters plus the three dots make 80.
    if (shown.size() > 80) shown = shown.substr(0, 77) + "...";
    Log::Error("Configuration '{0}' key '{1}': {2} {3}; the default {4} is used.", m_Source, key, shown, why, kept);
  }

 private:
  static std::string Text(float f) {
    std::ostringstream ss;
    ss << f;
    return ss.str();
  }
  static std::string Range(double lo, double hi) {
    std::ostringstream ss;
    ss << "is out of range (" << lo << ".." << hi << ")";
    return ss.str();
  }

  const nlohmann::json& m_C;
  const std::string& m_Source;
};

}  // namespace

void ConfigComponent::LoadFromJson(const nlohmann::json& c, const std::string& baseFolder, const std::string& source) {
  // Only this method records the source. Deserialize calls Apply directly for the scene's keys, so
  // Source() goes on naming the file after them.
  m_Source = source;
  Apply(c, baseFolder, source);
}

void ConfigComponent::Apply(const nlohmann::json& c, const std::string& baseFolder, const std::string& source) {
  if (!c.is_object()) return;
  ConfigReader r(c, source);
  r.Float("nowForce", nowForce, 0.0f, 1e6f);
  r.Float("cameraDis", cameraDis, 0.0f, 10000.0f);
  r.Float("cameraAngle", cameraAngle, -90.0f, 90.0f);
  // The lower bound is above zero because a zero divisor must not get through.
  r.Float("maxHight", maxHight, 0.01f, 1e6f);  // a divisor of the camera pitch
  r.Float("defZYAngle", defZYAngle, 0.0f, 90.0f);
  // Each segment is a ground scene kept loaded and a slot in the run's tables.
  r.Int("loopMapSize", loopMapSize, 1, kMaxLoopMapSize);
  r.String("forceCalculator", forceCalculator);
  r.String("forceMoneyCalculator", forceMoneyCalculator);
  r.String("dragAirCalculator", dragAirCalculator);
  r.String("dragBrakerCalculator", dragBrakerCalculator);
  r.String("dragMoneyCalculator", dragMoneyCalculator);
  r.String("oilCalculator", oilCalculator);
  r.String("bouncinessCalculator", bouncinessCalculator);
  r.String("oilMoneyCalculator", oilMoneyCalculator);
  r.String("offLineCalculator", offLineCalculator);
  r.String("offLineMoneyCalculator", offLineMoneyCalculator);
  r.String("runGetMoneyCalculator", runGetMoneyCalculator);
  r.Vector("defCarPosition", defCarPosition, 1e5f);
  r.Vector("defCameraPosition", defCameraPosition, 1e5f);
  r.Vector("defCameraEulerAngles", defCameraEulerAngles, 360.0f);
  // Takes 1 to 64 values; the list may differ in length from the three defaults.
  r.Floats("speedUpV", speedUpV, 0.0f, 10000.0f, 64);
  r.String("glimoRadialBlurTime", glimoRadialBlurTime);
  r.String("airParticleTime", airParticleTime);
  // Uses Find and Bad directly because this key holds a list of objects, which none of the typed
  // readers handles.
  if (const nlohmann::json* models = r.Find("deviceModels")) {
    if (!models->is_array()) {
      r.Bad("deviceModels", *models, "is not an array", "table");
    } else {
      // The table is replaced, not merged, and only once the value is known to be an array. An
      // empty array therefore clears the table, while a value of another kind leaves it as it was.
      m_DeviceModelConfig = Quellar::DeviceModelConfig();
      for (const auto& d : *models) {
        if (!d.is_object()) {
          r.Bad("deviceModels", d, "is not a device entry", "entry is skipped and the");
          continue;
        }
        // A missing or refused level stays 0, which is Fastest. The range 0 to 5 matches the
        // enumerators, so the cast below gives a named level.
        int level = 0;
        ConfigReader(d, source).Int("qualityLevel", level, 0, 5);
        m_DeviceModelConfig.AddDeviceModel(DeviceModel(engine::json::String(d, "deviceName"),
                                                       engine::json::String(d, "modelName"),
                                                       static_cast<QualityLevelType>(level)));
      }
    }
  }
  // Reads a file named by the configuration into memory. A missing key or one that is not a string
  // is passed over without a message and keeps any earlier text, but a failed read clears it.
  auto asset = [&](const char* key, std::optional<std::string>& field) {
    if (!c.contains(key) || !c[key].is_string()) return;
    std::string rel = c[key].get<std::string>();
    // File names are relative to the configuration's folder: "Assets/GameMain/Configs" and
    // "Info.txt" give "Assets/GameMain/Configs/Info.txt". The scene passes no folder, so its names
    // are used as they stand.
    std::string path = baseFolder.empty() ? rel : baseFolder + "/" + rel;
    field = ReadTextFile(engine::ObjectLoader::ResolvePath(path));
    if (!field) Log::Warning("Configuration asset '{0}' can not be read.", path);
  };
  asset("buildInfo", m_BuildInfoTextAsset);
  asset("defaultDictionary", m_DefaultDictionaryTextAsset);
}

// Parses the text kept by Apply or set through SetBuildInfoText. When it is absent or does not
// parse, the method returns early and m_BuildInfo keeps its earlier state.
void ConfigComponent::InitBuildInfo() {
  if (!m_BuildInfoTextAsset || m_BuildInfoTextAsset->empty()) {
    Log::Info("Build info can not be found or empty.");
    return;
  }
  auto info = JsonHelper::ToObject<Quellar::BuildInfo>(*m_BuildInfoTextAsset);
  if (!info) {
    Log::Warning("Parse build info failure.");
    return;
  }
  m_BuildInfo = *info;
  // The parsed info is stored even without a base component; only passing the versions on depends
  // on it.
  if (auto* base = GameEntry::Base()) {
    base->SetGameVersion(m_BuildInfo->GameVersion);
    base->SetInternalApplicationVersion(m_BuildInfo->InternalVersion);
  }
}

// Hands the kept text to the localization component. A missing text is only an information
// message, and a parse failure a warning, so startup continues either way.
void ConfigComponent::InitDefaultDictionary() {
  if (!m_DefaultDictionaryTextAsset || m_DefaultDictionaryTextAsset->empty()) {
    Log::Info("Default dictionary can not be found or empty.");
    return;
  }
  if (!GameEntry::Localization()->ParseDictionary(*m_DefaultDictionaryTextAsset)) {
    Log::Warning("Parse default dictionary failure.");
  }
}

}  // namespace Quellar
