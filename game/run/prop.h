#pragma once
// A prop on the road: a pickup, an obstacle, the cash carrier or a speed pad. It only reports the
// car's contact (once per continuous contact); the run controller decides what happens. While no
// camera sees it, it sleeps: no physics, no effects.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "game/run/entity.h"

namespace engine {
class Animator;
class Collider;
class ParticleSystem;
class Rigidbody;
}  // namespace engine

namespace Quellar {

class Prop : public Entity, public engine::VisibilityReceiver {
 public:
  /// The car's physics layers: only their contacts count.
  static constexpr int CarLayer = 8;
  static constexpr int CarBodyLayer = 13;

  const std::shared_ptr<PropData>& GetPropData() const { return propData; }
  void SetPropData(std::shared_ptr<PropData> data) { propData = std::move(data); }
  bool Collided() const { return collided; }
  bool NowVisible() const { return nowVisible; }
  const engine::Vector3& DefPosition() const { return defPosition; }

  /// Back to where the prop started, asleep (end of a run).
  void Reset();

  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;

  /// Keys: "propData": {"id": int, "typeId": int}.
  void Deserialize(const nlohmann::json& data) override;
  void Start() override;
  void OnBecameVisible() override;
  void OnBecameInvisible() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;

 private:
  void Touch(engine::GameObject* other);
  void Sleep();
  void FindParts();

  std::shared_ptr<PropData> propData;
  bool collided = false;
  bool nowVisible = false;
  bool m_PartsFound = false;
  engine::Rigidbody* tempRigidbody = nullptr;
  engine::Renderer* tempRenderer = nullptr;
  engine::Animator* tempAnimator = nullptr;
  engine::ParticleSystem* tempParticleSystem = nullptr;
  std::vector<engine::Collider*> tempColliders;
  engine::Vector3 defPosition{0.0f};
  engine::Vector3 defEulerAngles{0.0f};
};

}  // namespace Quellar
