#pragma once
// A boundary trigger volume: an entity that leaves it is hidden; any other object leaving it is
// destroyed with a warning, since only entities belong there.
#include "engine/core/component.h"

namespace Quellar {

class HideByBoundary : public engine::Component {
 public:
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace Quellar
