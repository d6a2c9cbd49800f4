#pragma once
// The world's look by player level: sky, fog, ambient and sun colours and the colours of the shared
// world materials (grass, sand, road, trees, rocks), so that progress shows in the scenery. Content
// (on the object that carries the scene's RenderSettings and, as "sun", names the sun's object):
//   { "type": "Quellar.LevelLook", "sun": "Sun", "cycle": 10, "looks": [
//       { "fromLevel": 1, "name": "Meadow", "skyTop": [...], "skyHorizon": [...], "skyBottom": [...],
//         "fogColor": [...], "ambient": [...], "sunColor": [...],
//         "materials": { "Assets/GameMain/Materials/World/Grass.mat": [r, g, b, a], ... } }, ... ] }
// The look of level L is the last one whose fromLevel is at most ((L - 1) mod cycle) + 1; it is put
// on when the saved level changes (a level-up shows at the next ready screen and run).
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Quellar {

class LevelLook : public engine::Component {
 public:
  struct Look {
    int fromLevel = 1;
    std::string name;
    engine::Vector4 skyTop{1}, skyHorizon{1}, skyBottom{1}, fogColor{1}, ambient{1}, sunColor{1};
    std::vector<std::pair<std::string, engine::Vector4>> materials;
  };

  /// Index into Looks() for a player level (-1 when there are no looks).
  int LookIndexFor(int level) const;
  const std::vector<Look>& Looks() const { return m_Looks; }
  /// The look on show (-1 before the first).
  int Current() const { return m_Current; }
  /// Puts on the look of `level` now.
  void Apply(int level);

  void Update() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  std::vector<Look> m_Looks;
  std::string m_SunPath;
  int m_Cycle = 10;
  int m_Level = -1;
  int m_Current = -1;
};

}  // namespace Quellar
