/*
 * Keeps a local game speed and pushes it into the world's time scale. Reads prefer the world, and
 * the local value answers only while there is no world. Being paused is simply a speed of zero, so
 * it is derived from the speed and not held in a flag. A speed set before a world exists is kept
 * and reaches it in Awake.
 */
#include "framework/base/base_component.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace framework {

using engine::Log;

BaseComponent::BaseComponent() = default;

void BaseComponent::SetFrameRate(int frameRate) {
  if (frameRate < 1 || frameRate > 1000) {
    Log::Warning("Frame rate '{0}' is invalid; keeping '{1}'.", frameRate, m_FrameRate);
    return;
  }
  m_FrameRate = frameRate;
}

float BaseComponent::GameSpeed() const {
  // The world's time scale is the truth: something else may have set it.
  if (engine::World* w = GetWorld()) return w->TimeScale();
  return m_GameSpeed;
}

void BaseComponent::SetGameSpeed(float gameSpeed) {
  if (!std::isfinite(gameSpeed)) {
    Log::Warning("Game speed '{0}' is invalid; keeping '{1}'.", gameSpeed, GameSpeed());
    return;
  }
  m_GameSpeed = gameSpeed < 0.0f ? 0.0f : gameSpeed;
  if (engine::World* w = GetWorld()) w->SetTimeScale(m_GameSpeed);
}

void BaseComponent::PauseGame() {
  // A second pause must not overwrite the remembered speed with 0, or ResumeGame would restore 0
  // and game time would stay stopped.
  if (IsGamePaused()) return;
  m_GameSpeedBeforePause = GameSpeed();
  SetGameSpeed(0.0f);
}

void BaseComponent::ResumeGame() {
  if (!IsGamePaused()) return;
  SetGameSpeed(m_GameSpeedBeforePause);
}

void BaseComponent::Deserialize(const nlohmann::json& data) {
  if (data.contains("frameRate")) SetFrameRate(engine::json::Int(data, "frameRate", m_FrameRate));
  if (data.contains("gameSpeed")) SetGameSpeed(engine::json::Float(data, "gameSpeed", m_GameSpeed));
}

void BaseComponent::Awake() {
  ServiceComponent::Awake();
  if (engine::World* w = GetWorld()) w->SetTimeScale(m_GameSpeed);
}

}  // namespace framework
