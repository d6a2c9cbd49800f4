#pragma once
// Takes a pickup (or a speed pad) out of the picture once the car has gone past it along the road. The
// camera rides behind the car, so a coin left beside the car, or a pad it drove or flew over, would
// otherwise sweep past the lens, huge, for a moment, or stay drawn far below a car high in the air.
// Only the drawing changes: the renderers stay enabled and culled as before (the prop's physics and
// pickup follow its visibility), they are drawn see-through while the pickup fades and not at all once
// it has, and get their own materials back as soon as it is in front of the car again. Its particles
// (a pad's sparkles) fade with it.
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class Material;
class Renderer;
}  // namespace engine

namespace Quellar {

class PickupFade final : public engine::Component {
 public:
  /// Metres behind the car (along the road) over which the pickup fades out.
  float fadeLength = 3.0f;
  /// Metres the car's centre is past the pickup's, along the road, before the fade starts (half a long
  /// pad: the car is still on it).
  float passLength = 0.0f;
  /// Closer to the camera than this (along its view) the pickup is never drawn; it fades in over
  /// the next `fadeLength` metres.
  float nearHide = 2.5f;

  /// How much of the pickup is drawn (1 all of it, 0 none) at `depth` metres along the camera's
  /// view, with the car's centre `carPast` metres past it along the road (below 0: the pickup is
  /// ahead; none: no car to pass). Along the road, so one the car flew over high fades like one it
  /// drove over, whatever the camera looks down on.
  static float Shown(float depth, std::optional<float> carPast, float fadeLength, float nearHide,
                     float passLength = 0.0f);
  /// What the last frame drew of it, in steps of 1/8.
  float CurrentShown() const { return m_Shown; }

  void LateUpdate() override;
  void OnDisable() override;
  /// Content: "fadeLength", "nearHide", "passLength" (metres).
  void Deserialize(const nlohmann::json& data) override;

 private:
  struct Part {
    engine::Renderer* renderer = nullptr;
    bool particles = false;  // a particle system: its copy keeps its own shader and queue
    std::vector<std::shared_ptr<engine::Material>> own;  // what the content gave it
    std::shared_ptr<engine::Material> faded;             // its see-through copy, made on first use
  };
  void Apply(float shown);

  std::vector<Part> m_Parts;
  bool m_PartsFound = false;
  float m_Shown = 1.0f;
};

}  // namespace Quellar
