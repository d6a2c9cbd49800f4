#pragma once
// Keeps a holder of 3D models in front of a camera, under the screen point of the centre of its parent
// widget, so that a model appears inside a widget of an overlay form and follows it (a garage page
// sliding away takes its car along). Content:
//   { "type": "Quellar.UIModelAnchor", "camera": "GarageCamera", "distance": 9, "offset": [0, 40] }
// "camera" is found like a persistent call's target; "offset" is in canvas units of the parent widget.
// A backdrop behind the model (the camera then clears only depth, so the game shows around the widget):
//   { "type": "Quellar.UIModelAnchor", "camera": "...", "distance": 70, "fit": true, "fade": true }
// "fit" faces the holder to the camera and scales it so that a unit quad on it covers the parent widget;
// "fade" gives the holder's own mesh the opacity of the canvas groups above it, so it fades with its form.
// A model that comes in with its form (a 3D car is drawn whole at any opacity):
//   { "type": "Quellar.UIModelAnchor", "camera": "...", "distance": 31, "scaleIn": true }
// "scaleIn" grows the holder with that opacity while the form fades in, and shrinks it the same way
// while the form fades out (whole, the model would outlast its window).
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
}

namespace Quellar {

class UIModelAnchor : public engine::Component {
 public:
  float Distance() const { return m_Distance; }
  void SetDistance(float d) { m_Distance = d; }
  /// Moves the holder now (LateUpdate does it every frame).
  void Place();

  /// The opacity the canvas groups above the holder give it (1 outside any group).
  float GroupAlpha() const;

  void LateUpdate() override;
  void OnEnable() override;
  void Deserialize(const nlohmann::json& data) override;

 private:
  engine::Camera* FindCamera() const;
  /// With "scaleIn": the holder's scale for the form's opacity now.
  void ScaleWithForm();

  std::string m_CameraPath;
  float m_Distance = 9.0f;
  engine::Vector2 m_Offset{0.0f};
  bool m_Fit = false;
  bool m_Fade = false;
  bool m_ScaleIn = false;
  bool m_BaseScaleKnown = false;
  engine::Vector3 m_BaseScale{1.0f};  // the holder's own scale, read when it first grows
  float m_BaseAlpha = -1.0f;  // the mesh's own alpha, read when it first fades
};

}  // namespace Quellar
