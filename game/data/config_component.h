#pragma once
// Every tuning value of the game: numbers, vectors, speed-pad pushes and the formula texts that
// price the upgrades and size a run. Loaded from Configs/Config.json in place of the start scene's
// authored values; the defaults below apply where the file gives nothing.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "framework/base/service_registry.h"

namespace Quellar {

enum class QualityLevelType : int { Fastest = 0, Fast = 1, Simple = 2, Good = 3, Beautiful = 4, Fantastic = 5 };

class DeviceModel {
 public:
  DeviceModel() = default;
  DeviceModel(std::string deviceName, std::string modelName, QualityLevelType level)
      : m_DeviceName(std::move(deviceName)), m_ModelName(std::move(modelName)), m_QualityLevel(level) {}
  const std::string& DeviceName() const { return m_DeviceName; }
  const std::string& ModelName() const { return m_ModelName; }
  QualityLevelType QualityLevel() const { return m_QualityLevel; }

 private:
  std::string m_DeviceName;
  std::string m_ModelName;
  QualityLevelType m_QualityLevel = QualityLevelType::Fastest;
};

class DeviceModelConfig {
 public:
  /// The level of the first entry whose model name equals the device's exactly; on a desktop not
  /// listed, the entry of the model "PC"; Fastest when none.
  QualityLevelType GetDefaultQualityLevel() const;
  QualityLevelType GetDefaultQualityLevel(const std::string& deviceModel) const;

  // Authoring operations.
  std::vector<DeviceModel> GetDeviceModels() const { return m_DeviceModels; }
  void AddDeviceModel(const DeviceModel& model) { m_DeviceModels.push_back(model); }

 private:
  std::optional<QualityLevelType> Find(const std::string& deviceModel) const;

 public:
  /// False (and nothing removed) when the index is out of range.
  bool RemoveDeviceModelAt(int index);

 private:
  std::vector<DeviceModel> m_DeviceModels;
};

struct BuildInfo {
  std::string GameVersion;
  int InternalVersion = 0;
  std::string CheckVersionUrl;
};

class ConfigComponent : public framework::ServiceComponent {
 public:
  ConfigComponent();

  /// Reads a configuration file (content-relative path); false and a logged error when it is bad.
  bool LoadFromFile(const std::string& contentPath);
  /// Applies a parsed configuration; keys not present keep their current values. A value of the
  /// wrong kind or out of its range is logged as an error naming `source` and the key, and ignored.
  void LoadFromJson(const nlohmann::json& config, const std::string& baseFolder,
                    const std::string& source = "the configuration");
  /// The configuration file the values came from ("Assets/GameMain/Configs/Config.json"), for errors.
  const std::string& Source() const { return m_Source; }
  static constexpr int kMaxLoopMapSize = 64;
  void Deserialize(const nlohmann::json& data) override;

  void InitBuildInfo();
  void InitDefaultDictionary();

  const Quellar::DeviceModelConfig& DeviceModelConfig() const { return m_DeviceModelConfig; }
  const std::optional<Quellar::BuildInfo>& BuildInfo() const { return m_BuildInfo; }

  float NowForce() const { return nowForce; }
  float CameraDis() const { return cameraDis; }
  float CameraAngle() const { return cameraAngle; }
  float MaxHight() const { return maxHight; }
  float DefZYAngle() const { return defZYAngle; }
  int LoopMapSize() const { return loopMapSize; }
  const std::string& ForceCalculator() const { return forceCalculator; }
  const std::string& ForceMoneyCalculator() const { return forceMoneyCalculator; }
  const std::string& DragAirCalculator() const { return dragAirCalculator; }
  const std::string& DragBrakerCalculator() const { return dragBrakerCalculator; }
  const std::string& DragMoneyCalculator() const { return dragMoneyCalculator; }
  const std::string& OilCalculator() const { return oilCalculator; }
  const std::string& BouncinessCalculator() const { return bouncinessCalculator; }
  const std::string& OilMoneyCalculator() const { return oilMoneyCalculator; }
  const std::string& OffLineCalculator() const { return offLineCalculator; }
  const std::string& OffLineMoneyCalculator() const { return offLineMoneyCalculator; }
  const std::string& RunGetMoneyCalculator() const { return runGetMoneyCalculator; }
  engine::Vector3 DefCarPosition() const { return defCarPosition; }
  engine::Vector3 DefCameraPosition() const { return defCameraPosition; }
  engine::Vector3 DefCameraEulerAngles() const { return defCameraEulerAngles; }
  const std::vector<float>& SpeedUpV() const { return speedUpV; }
  const std::string& GlimoRadialBlurTime() const { return glimoRadialBlurTime; }
  const std::string& AirParticleTime() const { return airParticleTime; }

  // Assets given directly (tests, tools).
  void SetBuildInfoText(std::optional<std::string> text) { m_BuildInfoTextAsset = std::move(text); }
  void SetDefaultDictionaryText(std::optional<std::string> text) { m_DefaultDictionaryTextAsset = std::move(text); }
  Quellar::DeviceModelConfig& MutableDeviceModelConfig() { return m_DeviceModelConfig; }

 private:
  void Apply(const nlohmann::json& config, const std::string& baseFolder, const std::string& source);

  Quellar::DeviceModelConfig m_DeviceModelConfig;
  std::optional<std::string> m_BuildInfoTextAsset;
  std::optional<std::string> m_DefaultDictionaryTextAsset;
  std::string m_Source = "the start scene";
  float nowForce = 5000;
  float cameraDis = 30;
  float cameraAngle = 30;
  float maxHight = 100;
  float defZYAngle = 45;
  int loopMapSize = 8;
  std::string forceCalculator;
  std::string forceMoneyCalculator;
  std::string dragAirCalculator;
  std::string dragBrakerCalculator;
  std::string dragMoneyCalculator;
  std::string oilCalculator;
  std::string bouncinessCalculator;
  std::string oilMoneyCalculator;
  std::string offLineCalculator;
  std::string offLineMoneyCalculator;
  std::string runGetMoneyCalculator;
  engine::Vector3 defCarPosition{0.0f};
  engine::Vector3 defCameraPosition{0.0f};
  engine::Vector3 defCameraEulerAngles{0.0f};
  std::vector<float> speedUpV{200, 200, 200};
  std::string glimoRadialBlurTime = "0.0025*[args0]+0.375";
  std::string airParticleTime = "0.0025*[args0]+1.375";
  std::optional<Quellar::BuildInfo> m_BuildInfo;
};

}  // namespace Quellar
