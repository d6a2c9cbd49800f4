#pragma once
// The follow camera on the main camera: behind and above its target, looking down 10 degrees near
// the ground and up to 45 degrees when the car flies high, with the far plane growing with height.
// High up the view reaches further: where the scene has fog, the fog is measured from the ground
// under the camera (so the road below stays clear), the far plane lies beyond the full fog (the world
// ends in fog, not in a cut) and the near plane moves out with the height (the depth buffer then still
// tells the flat ground layers apart far away).
#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
class RenderSettings;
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

  /// Fog, far and near planes for a camera at height `cameraY` with the scene's fog from `fogStart`
  /// to `fogEnd` (`fogScale`: the quality's fog distance factor; fogEnd 0: the scene has no fog).
  struct View {
    float fogStart, fogEnd, farClip, nearClip;
  };
  static View ViewFor(float cameraY, float fogStart, float fogEnd, float fogScale, float targetDistance);

  void Start() override;
  /// The follow step.
  void FixedUpdate() override;

 private:
  float velocity = 0;
  std::array<float, 32> distances{};
  engine::Camera* camera = nullptr;
  std::optional<float> m_MaxHight;
  void ApplyView(float y, float distance);
  void RestoreView();
  engine::RenderSettings* m_Fog = nullptr;  // the scene's look whose fog follows the height
  float m_FogStart = 0.0f, m_FogEnd = 0.0f, m_Near = 0.3f;
  bool m_ViewChanged = false;
};

}  // namespace Quellar
