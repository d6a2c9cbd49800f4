#pragma once
// A gentle wandering: each axis swings on a sine with a random phase.
#include "engine/core/component.h"

namespace Quellar {

class GlimoRandomPosition : public engine::Component {
 public:
  float x = 5.0f, y = 5.0f, z = 5.0f;
  float rangeX = 0.0f, rangeY = 0.0f, rangeZ = 0.0f;

  void Start() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
