#pragma once
// The player's car. It does not drive (the run controller sets the vehicle's inputs and the
// velocity); on every physics step it keeps the car playable: tracks whether it is in the air,
// keeps it from sinking below the road, limits its spin, drops the box collider once it is on the
// road past the run-up, and, while it flies high, turns it gently towards its flight direction.
#include <memory>

#include "engine/core/math.h"
#include "game/run/entity.h"

namespace engine {
class BoxCollider;
class Rigidbody;
class VehicleController;
}  // namespace engine

namespace Quellar {

class Car : public Entity {
 public:
  Car();

  const std::shared_ptr<Quellar::CarData>& CarData() const { return carData; }
  bool IsAir() const { return isAir; }
  float NoOnGroundTime() const { return noOnGroundTime; }
  void SetNoOnGroundTime(float value) { noOnGroundTime = value; }
  engine::Rigidbody* CachedRigidbody() const { return cachedRigidbody; }
  engine::VehicleController* VehicleController() const { return vehicleController; }
  /// Target local euler angles of the last high-flight step (degrees).
  const engine::Vector3& TargetAngles() const { return targetAngles; }
  float OldY() const { return oldY; }

  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;
  /// Holds the car still where it stands: kinematic, no velocity or spin, the vehicle off with no
  /// inputs, no effect of the last run left playing. Showing the car does this; the run's release
  /// lets it go (not kinematic).
  void HoldAtRest();
  /// The physics step (before the world steps).
  void FixedUpdate() override;

  /// The first box collider on the car object or its children.
  engine::BoxCollider* boxCollider = nullptr;

  /// Keeps an angle of the high-flight target near 0: (lo, hi) is the band, e.g. (10, 350) or (5, 355).
  static float LimitAngle(float angle, float lo, float hi);

 private:
  std::shared_ptr<Quellar::CarData> carData;
  engine::Rigidbody* cachedRigidbody = nullptr;
  bool isAir = true;
  float smooth = 0.0f;
  float noOnGroundTime = 0.0f;
  float oldY = 0.0f;
  engine::VehicleController* vehicleController = nullptr;
  engine::Vector3 targetAngles{0.0f};
  engine::Vector3 oldAngles{0.0f};
  float nowSpeed = 0.0f;
  bool collided = false;
};

}  // namespace Quellar
