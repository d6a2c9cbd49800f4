#pragma once
// A streak of light that runs across a UI image (upgrade buttons and bars shine after a purchase).
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace engine {
class Graphic;
class Image;
}  // namespace engine

namespace Quellar {

class SetFlowTexMaterial : public engine::Component {
 public:
  float widthRate = 1.0f, heightRate = 1.0f;
  float xOffsetRate = 0.0f, yOffsetRate = 0.0f;
  std::string shader = "UI/FlowLight";
  engine::Vector4 color{1.0f, 0.9215686f, 0.0156863f, 1.0f};
  float power = 0.55f;
  float speed = 5.0f;
  float largeWidth = 0.003f;
  float littleWidth = 0.0003f;
  float length = 0.1f;
  float skewRadio = 0.2f;
  float moveTime = 0.0f;
  float nowTime = 0.0f;
  float endMoveTime = 0.0f;
  engine::Graphic* maskableGraphic = nullptr;
  engine::Image* image = nullptr;
  std::shared_ptr<engine::Material> imageMat;

  /// Runs the streak for `time` seconds (a running one stops first).
  void OnWaitAnim(float time);
  /// Writes the values into the streak's material.
  void SetShaderValues();
  bool Running() const { return m_Routine != 0; }

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  engine::Routine Run(float time);
  engine::RoutineId m_Routine = 0;
  bool m_Started = false;
};

}  // namespace Quellar
