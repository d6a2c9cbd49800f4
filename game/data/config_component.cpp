#include "game/data/config_component.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "framework/base/base_component.h"
#include "framework/localization/localization_component.h"
#include "game/data/json_helper.h"
#include "game/shell/game_entry.h"

namespace Quellar {

QUELLAR_REGISTER_COMPONENT(ConfigComponent, "Quellar.ConfigComponent");

using engine::Log;

QualityLevelType DeviceModelConfig::GetDefaultQualityLevel() const {
  if (auto level = Find(engine::Device::Model())) return *level;
  // A desktop whose product name the table does not list is still a desktop, not an unknown phone.
  if (engine::Device::IsDesktop())
    if (auto level = Find(engine::Device::kDesktopModel)) return *level;
  return QualityLevelType::Fastest;
}

QualityLevelType DeviceModelConfig::GetDefaultQualityLevel(const std::string& deviceModel) const {
  return Find(deviceModel).value_or(QualityLevelType::Fastest);
}

std::optional<QualityLevelType> DeviceModelConfig::Find(const std::string& deviceModel) const {
  for (const auto& m : m_DeviceModels)
    if (m.ModelName() == deviceModel) return m.QualityLevel();
  return std::nullopt;
}

bool DeviceModelConfig::RemoveDeviceModelAt(int index) {
  if (index < 0 || index >= static_cast<int>(m_DeviceModels.size())) {
    Log::Warning("Device model index '{0}' is out of range.", index);
    return false;
  }
  m_DeviceModels.erase(m_DeviceModels.begin() + index);
  return true;
}

ConfigComponent::ConfigComponent() = default;

namespace {
std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

void ConfigComponent::Deserialize(const nlohmann::json& data) {
  if (data.contains("configFile")) LoadFromFile(data["configFile"].get<std::string>());
  LoadFromJson(data, "");
}

bool ConfigComponent::LoadFromFile(const std::string& contentPath) {
  std::string full = engine::ObjectLoader::ResolvePath(contentPath);
  try {
    nlohmann::json j = engine::ObjectLoader::ReadJsonFile(full);
    LoadFromJson(j, FolderOf(contentPath));
    return true;
  } catch (const std::exception& e) {
    Log::Error("Can not load configuration '{0}': {1}", contentPath, e.what());
    return false;
  }
}

void ConfigComponent::LoadFromJson(const nlohmann::json& c, const std::string& baseFolder) {
  auto num = [&](const char* key, float& field) {
    if (c.contains(key) && c[key].is_number()) field = c[key].get<float>();
  };
  auto text = [&](const char* key, std::string& field) {
    if (c.contains(key) && c[key].is_string()) field = c[key].get<std::string>();
  };
  auto vec = [&](const char* key, engine::Vector3& field) {
    if (c.contains(key)) field = engine::json::Vec3(c, key, field);
  };
  num("nowForce", nowForce);
  num("cameraDis", cameraDis);
  num("cameraAngle", cameraAngle);
  num("maxHight", maxHight);
  num("defZYAngle", defZYAngle);
  if (c.contains("loopMapSize") && c["loopMapSize"].is_number_integer()) loopMapSize = c["loopMapSize"].get<int>();
  text("forceCalculator", forceCalculator);
  text("forceMoneyCalculator", forceMoneyCalculator);
  text("dragAirCalculator", dragAirCalculator);
  text("dragBrakerCalculator", dragBrakerCalculator);
  text("dragMoneyCalculator", dragMoneyCalculator);
  text("oilCalculator", oilCalculator);
  text("bouncinessCalculator", bouncinessCalculator);
  text("oilMoneyCalculator", oilMoneyCalculator);
  text("offLineCalculator", offLineCalculator);
  text("offLineMoneyCalculator", offLineMoneyCalculator);
  text("runGetMoneyCalculator", runGetMoneyCalculator);
  vec("defCarPosition", defCarPosition);
  vec("defCameraPosition", defCameraPosition);
  vec("defCameraEulerAngles", defCameraEulerAngles);
  if (c.contains("speedUpV") && c["speedUpV"].is_array()) {
    speedUpV.clear();
    for (const auto& v : c["speedUpV"])
      if (v.is_number()) speedUpV.push_back(v.get<float>());
  }
  text("glimoRadialBlurTime", glimoRadialBlurTime);
  text("airParticleTime", airParticleTime);
  if (c.contains("deviceModels") && c["deviceModels"].is_array()) {
    m_DeviceModelConfig = Quellar::DeviceModelConfig();
    for (const auto& d : c["deviceModels"]) {
      int level = engine::json::Int(d, "qualityLevel", 0);
      if (level < 0 || level > 5) level = 0;
      m_DeviceModelConfig.AddDeviceModel(DeviceModel(engine::json::String(d, "deviceName"),
                                                     engine::json::String(d, "modelName"),
                                                     static_cast<QualityLevelType>(level)));
    }
  }
  auto asset = [&](const char* key, std::optional<std::string>& field) {
    if (!c.contains(key) || !c[key].is_string()) return;
    std::string rel = c[key].get<std::string>();
    std::string path = baseFolder.empty() ? rel : baseFolder + "/" + rel;
    field = ReadTextFile(engine::ObjectLoader::ResolvePath(path));
    if (!field) Log::Warning("Configuration asset '{0}' can not be read.", path);
  };
  asset("buildInfo", m_BuildInfoTextAsset);
  asset("defaultDictionary", m_DefaultDictionaryTextAsset);
}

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
  if (auto* base = GameEntry::Base()) {
    base->SetGameVersion(m_BuildInfo->GameVersion);
    base->SetInternalApplicationVersion(m_BuildInfo->InternalVersion);
  }
}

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
