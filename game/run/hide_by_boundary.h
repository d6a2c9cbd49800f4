#pragma once
// A boundary trigger volume: an entity that leaves it is hidden; any other object leaving it is
// destroyed with a warning, since only entities belong there.
//
// No shipped scene places one, on purpose. The road has no fixed play area: its tiles, walls and
// scenery are moved ahead of the car as it goes, so a volume would see them leave and destroy them.
// The props are scene objects, never shown as entities, so a volume would pass them by; those taken
// or smashed are parked far away until the end of the run puts them back. The only entity shown is
// the car, which must not be hidden during its run.
#include "engine/core/component.h"

namespace Quellar {

class HideByBoundary : public engine::Component {
 public:
  void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace Quellar
