#pragma once
// The follow camera on the main camera: behind and above its target, looking down 10 degrees near
// the ground and up to 45 degrees when the car flies high, with the far plane growing with height.
#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace Quellar {

class CameraScript : public engine::Component {
 public:
  CameraScript();

  /// What the camera follows; none before the release and after a run.
  engine::Transform* target = nullptr;
  float smooth = 5;
  /// Desired distance to the target.
  float cameraDis = 12;
  /// Current pitch in degrees.
  float nowAngle = 0;

  /// The height at which the pitch reaches 45 degrees comes from the configuration; a test may set it.
  void SetMaxHight(std::optional<float> maxHight) { m_MaxHight = maxHight; }
  float MaxHight() const;
  const std::array<float, 32>& Distances() const { return distances; }

  /// The pitch the camera aims for with the target at height y.
  static float PitchFor(float targetY, float maxHight);

  void Start() override;
  /// The follow step.
  void FixedUpdate() override;

 private:
  float velocity = 0;
  std::array<float, 32> distances{};
  engine::Camera* camera = nullptr;
  std::optional<float> m_MaxHight;
};

}  // namespace Quellar
