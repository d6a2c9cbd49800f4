#pragma once
// The engine's sound: a pitch and a volume that follow the vehicle's speed and throttle, for an
// audio source to play. Disabled, it is silent.
#include <string>

#include "engine/core/component.h"

namespace engine {

class EngineAudio : public Component {
 public:
  /// Playback rate for the looping engine clip.
  float Pitch() const { return m_Pitch; }
  /// 0 while disabled.
  float Volume() const { return IsActiveAndEnabled() ? m_Volume : 0.0f; }
  bool IsPlaying() const { return IsActiveAndEnabled(); }
  /// Sound asset name of the loop ("" for none).
  const std::string& Clip() const { return m_Clip; }

  float MinPitch() const { return m_MinPitch; }
  float MaxPitch() const { return m_MaxPitch; }
  /// Speed (units per second) at which the pitch reaches MaxPitch.
  float TopSpeed() const { return m_TopSpeed; }

  /// Keys: "clip", "minPitch", "maxPitch", "topSpeed", "idleVolume", "fullVolume".
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void Update() override;

 private:
  std::string m_Clip;
  float m_MinPitch = 0.7f;
  float m_MaxPitch = 2.2f;
  float m_TopSpeed = 120.0f;
  float m_IdleVolume = 0.35f;
  float m_FullVolume = 1.0f;
  float m_Pitch = 0.7f;
  float m_Volume = 0.35f;
};

}  // namespace engine
