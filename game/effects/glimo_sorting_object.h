#pragma once
// Puts a renderer at a fixed drawing order.
#include "engine/core/component.h"

namespace engine {
class Renderer;
}

namespace Quellar {

class GlimoSortingObject : public engine::Component {
 public:
  bool isAllowCustom = false;
  int sortIndex = 0;
  int curIndex = 0;
  bool isChild = false;
  engine::Renderer* r = nullptr;

  void Start() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
