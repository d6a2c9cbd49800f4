#pragma once
// An invisible side wall: the first contact of a hit flashes the scene's wall particle effect at
// the contact point; it shows again only after the contact has ended.
#include "engine/core/component.h"

namespace Quellar {

class AirWallHelper : public engine::Component {
 public:
  bool Collided() const { return collided; }

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 private:
  bool collided = false;
};

}  // namespace Quellar
