#pragma once
// The framework's core settings: game speed (the world's time scale), the game's version texts,
// the resource mode and the target frame rate. The game also starts routines on it.
#include <string>

#include "framework/base/service_registry.h"

namespace framework {

class BaseComponent : public ServiceComponent {
 public:
  BaseComponent();

  /// Assets always come from the game's content, never from an editor's project folder.
  bool EditorResourceMode() const { return false; }

  const std::string& GameVersion() const { return m_GameVersion; }
  void SetGameVersion(std::string version) { m_GameVersion = std::move(version); }
  int InternalApplicationVersion() const { return m_InternalApplicationVersion; }
  void SetInternalApplicationVersion(int version) { m_InternalApplicationVersion = version; }

  /// Frames per second the window back-end aims for.
  int FrameRate() const { return m_FrameRate; }
  /// Values below 1 (or above 1000) are refused with a warning.
  void SetFrameRate(int frameRate);

  /// Scale of game time against real time; 1 is normal, 0 stops game time.
  float GameSpeed() const;
  /// Negative values become 0; NaN and infinities are refused with a warning.
  void SetGameSpeed(float gameSpeed);
  bool IsNormalGameSpeed() const { return GameSpeed() == 1.0f; }
  void ResetNormalGameSpeed() { SetGameSpeed(1.0f); }
  bool IsGamePaused() const { return GameSpeed() <= 0.0f; }
  /// Stops game time, remembering the speed; ResumeGame brings that speed back.
  void PauseGame();
  void ResumeGame();

  /// "frameRate", "gameSpeed".
  void Deserialize(const nlohmann::json& data) override;
  /// Applies the game speed to the world.
  void Awake() override;

 private:
  std::string m_GameVersion;
  int m_InternalApplicationVersion = 0;
  int m_FrameRate = 60;
  float m_GameSpeed = 1.0f;
  float m_GameSpeedBeforePause = 1.0f;
};

}  // namespace framework
