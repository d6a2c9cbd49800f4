#pragma once
// A cheap contact shadow: a soft dark blob laid on the ground under the object, fading and
// spreading as the object rises. The ground is the highest top of a mesh renderer below the object
// among the ground layers and the renderers the cameras saw in the last pass (the caster's own
// excluded), else a fallback height. The drawn ground, not the physics one: the road's colliders
// lie below its surface. The caster is the object the shadow sits on, or its parent when the
// shadow has a child object of its own.
#include "engine/render/renderer.h"

namespace engine {

class ContactShadow : public Renderer {
 public:
  ContactShadow();

  Vector2 size{2.0f, 4.0f};       ///< footprint on the ground (x across, z along the object)
  float opacity = 0.6f;           ///< darkness when touching the ground
  float fadeHeight = 8.0f;        ///< height above the ground where it has faded out
  uint32_t groundLayers = 0xFFFFFFFFu;
  bool useFallbackHeight = true;  ///< with no ground renderer below, use `fallbackHeight`
  float fallbackHeight = 0.0f;

  /// Placement of the last update: centre on the ground, yaw in degrees, alpha and scaled footprint.
  struct Placement {
    bool visible = false;
    Vector3 center{0.0f};
    float yaw = 0.0f;
    float alpha = 0.0f;
    Vector2 size{0.0f};
  };
  const Placement& Current() const { return m_Placement; }
  /// Recomputes the placement now (also done every LateUpdate).
  void Place();

  Bounds WorldBounds() const override;
  void LateUpdate() override;
  void Start() override { Place(); }
  /// Content: "size" [x, z], "opacity", "fadeHeight", "groundLayers" (mask), "fallbackHeight",
  /// "useFallbackHeight".
  void Deserialize(const nlohmann::json& data) override;

 private:
  GameObject* Caster();

  Placement m_Placement;
  // Whether the shadow's own object has a mesh, keyed on that object's components version.
  bool m_OwnMesh = false;
  uint32_t m_OwnVersion = ~0u;
};

}  // namespace engine
