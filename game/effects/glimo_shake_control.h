#pragma once
// Shakes the main camera once: after `StartTime` seconds its viewport jitters for `shakeTime`.
#include "engine/core/component.h"

namespace engine {
class Camera;
}

namespace Quellar {

class GlimoShakeControl : public engine::Component {
 public:
  float time = 0.0f;
  float _time = 0.0f;
  bool end = false;
  float StartTime = 1.0f;
  float shakeTime = 1.0f;
  engine::Camera* cam = nullptr;
  float shakeRange = 5.0f;

  void OnEnable() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
