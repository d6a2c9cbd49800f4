#pragma once
// The recycled road: the ground segments by index as their scenes load, which segment scenes the
// car needs next, the tiles moved ahead of and beside the car, the tiles switched off far from it,
// and the layout put back at the end of a run. One per run controller; nothing outlives its world.
#include <array>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace framework {
class SceneComponent;
}

namespace Quellar {

class GroundStreamer {
 public:
  static constexpr float TileSize = 500.0f;

  /// Sizes the tables from the configuration's segment count (kept when it is already that size).
  void EnsureSize(int loopMapSize);
  /// Segment scene `k` (1..size) loaded as `segment`; out of range is ignored.
  void Register(int k, engine::GameObject* segment);
  /// Forgets every segment and lateral column (the world they lived in is going).
  void Clear();

  /// Ground segment objects by segment index (null until the scene has loaded).
  const std::vector<engine::GameObject*>& Segments() const { return m_Segments; }
  /// The tile column each segment is centred on.
  const std::vector<int>& Columns() const { return m_Columns; }
  int Size() const { return static_cast<int>(m_Segments.size()); }

  /// The nearest tile column of x, halves away from zero.
  static int LateralIndex(float x);
  /// The ground scenes (numbers 1..loopMapSize) the road at z needs: the segment counted as under
  /// the car (the one it is on or about to reach) and the one after it.
  static std::array<int, 2> ScenesAhead(float z, int loopMapSize);
  /// The scene asset of segment k.
  static std::string SceneAsset(int k);

  /// Asks for the scenes of ScenesAhead(z) that are neither loaded nor loading, and registers those
  /// that loaded.
  void LoadAhead(float z, framework::SceneComponent& scenes, engine::World& world);
  /// Only the tiles near `p` are live (window), or every tile again (no window: the end of the run).
  void KeepWindow(const engine::Vector3& p, bool window);
  /// One recycling pass for a car at `p`: the segment seven behind goes a lap ahead and the two
  /// segments at the car follow it sideways, one tile per frame. `running` is true while it works.
  engine::Routine Recycle(engine::Vector3 p, bool& running);
  /// Segments and tiles back where the scenes placed them, columns 0 (needs the start scene).
  void Reset(engine::World& world);

 private:
  std::vector<engine::GameObject*> m_Segments;
  std::vector<int> m_Columns;
};

}  // namespace Quellar
