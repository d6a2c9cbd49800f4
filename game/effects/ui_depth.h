#pragma once
// Sets the drawing order of an effect: every renderer below it, or (for UI) its own canvas.
#include "engine/core/component.h"

namespace Quellar {

class UIDepth : public engine::Component {
 public:
  int order = 0;
  bool isUI = false;

  void Start() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
