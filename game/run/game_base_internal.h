#pragma once
// Small helpers shared by the run controller's source files (game_base*.cpp) only.
#include <string>

#include "engine/core/math.h"

namespace engine {
class ParticleSystem;
class World;
}  // namespace engine

namespace Quellar::run_detail {

constexpr int kGuideFormId = 106;
constexpr int kRewardFormId = 101;
// The thud of the first touch-down after the flight (Sound table).
constexpr int kLandingSound = 10006;
constexpr float kFarAway = -1000.0f;
// The road sign's clip opens the reward; if the layout never raises its frame event, the run
// opens it itself after this long rather than leaving the player on a finished run.
constexpr float kRewardFallbackSeconds = 4.0f;
// What a run uses when its launch-force or fuel formula can not be evaluated (logged): the shipped
// formulas' values at level 0, so the car still launches and the run still ends.
constexpr float kFallbackForce = 36.0f;
constexpr float kFallbackOilTime = 2.5f;

engine::World* W();
/// Toward zero, NaN as 0, clamped to the int range.
int TruncToInt(float v);
std::string VectorText(const engine::Vector3& v);
engine::ParticleSystem* SceneParticle(const std::string& name);

}  // namespace Quellar::run_detail
