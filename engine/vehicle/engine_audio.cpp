/*
 * Derives an engine sound's pitch and volume from the object's speed and throttle. Update reads
 * the VehicleController and Rigidbody beside it, computes target values and eases the current ones
 * towards them; either component may be absent and then counts as zero.
 */
#include "engine/vehicle/engine_audio.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/vehicle/vehicle_controller.h"

namespace engine {

void EngineAudio::Deserialize(const nlohmann::json& data) {
  m_Clip = json::String(data, "clip", m_Clip);
  m_MinPitch = std::max(0.05f, json::Float(data, "minPitch", m_MinPitch));
  // Clamped against the minimum just read, so the order matters and the pitch range cannot be
  // inverted.
  m_MaxPitch = std::max(m_MinPitch, json::Float(data, "maxPitch", m_MaxPitch));
  // Kept above zero because Update divides by it.
  m_TopSpeed = std::max(0.1f, json::Float(data, "topSpeed", m_TopSpeed));
  m_IdleVolume = std::clamp(json::Float(data, "idleVolume", m_IdleVolume), 0.0f, 1.0f);
  m_FullVolume = std::clamp(json::Float(data, "fullVolume", m_FullVolume), 0.0f, 1.0f);
  m_Pitch = m_MinPitch;
  m_Volume = m_IdleVolume;
}

void EngineAudio::OnEnable() {
  // Starts again from idle, so re-enabling does not resume an old high pitch.
  m_Pitch = m_MinPitch;
  m_Volume = m_IdleVolume;
}

void EngineAudio::Update() {
  float speed = 0.0f, throttle = 0.0f;
  bool grounded = false;
  if (auto* vehicle = GetGameObject()->GetComponent<VehicleController>()) {
    throttle = vehicle->IsActiveAndEnabled() ? vehicle->ThrottleInput() : 0.0f;
    grounded = vehicle->IsGrounded();
  }
  if (auto* rb = GetGameObject()->GetComponent<Rigidbody>()) speed = math::Magnitude(rb->Velocity());
  float ratio = std::clamp(speed / m_TopSpeed, 0.0f, 1.0f);
  // Revving in the air: wheels spin free under throttle.
  if (!grounded) ratio = std::max(ratio, throttle * 0.8f);
  // With the default settings, 60 units per second on the ground gives a ratio of 0.5 and a pitch
  // of 1.45; full throttle in the air at low speed gives 0.8 and 1.9.
  float pitch = m_MinPitch + (m_MaxPitch - m_MinPitch) * ratio;
  float volume = m_IdleVolume + (m_FullVolume - m_IdleVolume) * std::max(ratio, throttle * 0.5f);
  // Ease towards the targets so that bumps do not make the sound jump.
  float k = std::min(1.0f, GetWorld()->GetTime().deltaTime * 8.0f);
  // Since k is capped at 1, a frame of 0.125 seconds or longer lands on the target instead of
  // overshooting.
  m_Pitch += (pitch - m_Pitch) * k;
  m_Volume += (volume - m_Volume) * k;
}

}  // namespace engine
