#pragma once
// The ghost of the best run: a see-through copy of the car's model that follows the recorded path,
// with a marker on the distance bar. It has no collider and no body; it only moves renderers.
#include <vector>

#include "engine/core/component.h"
#include "game/replay/replay_file.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace Quellar {

class GameBase;

class GhostCar final : public engine::Component {
 public:
  /// Builds the ghost from the run's car model (the object is "GhostCar"); null when there is no car.
  static GhostCar* Create(engine::World& world, const ReplayFile& best, GameBase& game);
  static void Remove(engine::World& world, GhostCar* ghost);

  /// Where the ghost is now (the recorded pose at this moment of the run).
  const ReplayPose& Pose() const { return m_Pose; }
  /// The distance bar's ghost marker ("GhostMarker"), or null when the bar is not open.
  engine::GameObject* Marker() const { return m_Marker; }

  void LateUpdate() override;

 private:
  void PlaceMarker();

  std::vector<ReplayPose> m_Poses;
  std::vector<double> m_Times;
  double m_StartTime = 0.0;
  size_t m_Index = 0;
  ReplayPose m_Pose;
  engine::GameObject* m_Marker = nullptr;
};

}  // namespace Quellar
