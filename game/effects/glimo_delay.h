#pragma once
// Hides an effect's children for a while after it appears, then shows them.
#include "engine/core/component.h"

namespace Quellar {

class GlimoDelay : public engine::Component {
 public:
  float delayTime = 1.0f;

  void OnEnable() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
