#pragma once
// The ghost of the best run: a see-through copy of the car (body and wheels merged into one mesh,
// one renderer, no shadow) that follows the recorded path, with a marker on the distance bar. It has
// no collider and no body; a frame moves one transform, and the marker only when its metre changes.
// It lies on a layer of its own, which the car's contact shadow does not take for ground.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/weak_handle.h"
#include "game/replay/replay_file.h"

namespace engine {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class CanvasGroup;
class RectTransform;
class World;
}  // namespace engine

namespace Quellar {

class GameBase;

class GhostCar final : public engine::Component {
 public:
  /// The ghost's layer: nothing else is on it (the cars' contact shadows leave it out of their ground).
  static constexpr int kLayer = 9;

  /// Builds the ghost from the run's car model (the object is "GhostCar"); null when there is no car.
  static GhostCar* Create(engine::World& world, const ReplayFile& best, GameBase& game);
  static void Remove(engine::World& world, GhostCar* ghost);

  /// Where the ghost is now (the recorded pose at this moment of the run).
  const ReplayPose& Pose() const { return m_Pose; }
  /// The distance bar's ghost marker ("GhostMarker"), or null when the bar is not open.
  engine::GameObject* Marker() const { return m_Marker.Get(); }
  /// How much of the ghost shows: 1 during the run, down to 0 with the screen's fade after it.
  float Presence() const { return m_Presence; }

  void LateUpdate() override;

  /// One mesh of every visible opaque part of `car` (in the car's own space), each part's
  /// vertices coloured with its ghost tint; null when the car shows nothing.
  static std::shared_ptr<engine::Mesh> MergedModel(const engine::GameObject& car);

 private:
  /// The marker counts the distance as the HUD counts the player's: from the moment the car is let go.
  void PlaceMarker();
  /// Fades the ghost out where it overlaps the player's car (at the start, or driving through it).
  void FadeNearCar();
  /// Once the run is over: fades the ghost and its marker out with the screen's fade.
  void Leave();

  std::vector<ReplayPose> m_Poses;
  std::vector<double> m_Times;
  double m_StartTime = 0.0;
  size_t m_Index = 0;
  ReplayPose m_Pose;
  engine::WeakHandle<engine::GameObject> m_Car;
  const GameBase* m_Game = nullptr;  // the run controller: outlives the ghost, which goes when the run is left
  bool m_Released = false;  // the run counts the distance (the car has been let go)
  engine::MeshRenderer* m_Renderer = nullptr;  // on the ghost's own object
  std::shared_ptr<engine::Material> m_Material;
  float m_Alpha = -1.0f;
  engine::WeakHandle<engine::GameObject> m_Marker;
  engine::WeakHandle<engine::RectTransform> m_MarkerRect;
  engine::WeakHandle<engine::CanvasGroup> m_MarkerGroup;
  double m_LeaveStart = -1.0;  // game time the run ended at; negative while it goes on
  float m_Presence = 1.0f;     // 1 during the run, down to 0 as the screen fades after it
  float m_BarWidth = 0.0f;
  float m_Target = 0.0f;  // the level's distance, which spans the bar
  float m_MarkerX = 0.0f;  // where the marker was last put (it moves a whole metre at a time)
  bool m_MarkerPlaced = false;
};

}  // namespace Quellar
