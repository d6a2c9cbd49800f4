#pragma once
// The entity logic of a ground segment. Segments are placed in scenes rather than shown through
// the entity manager, so these hooks only run if one ever is.
#include <memory>

#include "game/run/entity.h"

namespace Quellar {

class Ground : public Entity {
 public:
  const std::shared_ptr<GroundData>& GetGroundData() const { return groundData; }

  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;

 private:
  std::shared_ptr<GroundData> groundData;
};

}  // namespace Quellar
