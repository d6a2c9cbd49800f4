#pragma once
// Spins an object at a steady rate about its own or the world's axes.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Quellar {

class GlimoRotate : public engine::Component {
 public:
  bool isLocal = true;
  engine::Vector3 rotateSpeed{0.0f};  ///< degrees per second

  void Update() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  // The last step's turn: frames of one length turn by the same rotation, made once.
  engine::Vector3 m_StepDegrees{0.0f};
  engine::Quaternion m_Step{1, 0, 0, 0};
};

}  // namespace Quellar
