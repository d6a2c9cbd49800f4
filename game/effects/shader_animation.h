#pragma once
// A sprite-sheet animation: steps the main texture's offset through an h x v grid of frames.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Material;
}

namespace Quellar {

class ShaderAnimation : public engine::Component {
 public:
  int hNumber = 1;
  int vNumber = 1;
  float fTime = 0.1f;  ///< seconds per frame (real time)
  engine::Material* curMaterial = nullptr;
  float avgH = 1.0f;
  float avgV = 1.0f;
  double curTime = 0.0;
  int curHNumber = 0;
  int curVNumber = 1;

  void Start() override;
  void Update() override;
  void Deserialize(const nlohmann::json& data) override;
};

}  // namespace Quellar
