#pragma once
// Turns an effect by a random amount each time it appears, so repeats do not look alike.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Quellar {

class GlimoStartRandomRotation : public engine::Component {
 public:
  bool isLocal = true;
  engine::Vector3 randomEulerVar{0.0f};

  void OnEnable() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
