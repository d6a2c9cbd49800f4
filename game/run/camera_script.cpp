#include "game/run/camera_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/component_registry.h"
#include "game/data/config_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {

QUELLAR_REGISTER_COMPONENT(CameraScript, "CameraScript");

using engine::Vector3;

namespace {
constexpr int kNearLayer = 12;   // culled at 200 units
constexpr int kFarLayer = 16;    // culled with the far plane
constexpr float kDefaultMaxHight = 100.0f;
}  // namespace

CameraScript::CameraScript() { cameraDis = 12; }

float CameraScript::MaxHight() const {
  if (m_MaxHight) return *m_MaxHight;
  if (ConfigComponent* config = GameEntry::Config()) return config->MaxHight();
  return kDefaultMaxHight;
}

float CameraScript::PitchFor(float targetY, float maxHight) {
  if (targetY <= 10.0f) return 10.0f;
  // A configured height of 20 or less would divide by zero or flip the sign: full pitch at once.
  float span = maxHight - 20.0f;
  float share = span > 0.0f ? std::min((targetY - 10.0f) / span, 1.0f) : 1.0f;
  return share * 35.0f + 10.0f;
}

void CameraScript::Start() {
  target = nullptr;
  smooth = 5;
  cameraDis = 12;
  nowAngle = 0;
  camera = GetGameObject()->GetComponent<engine::Camera>();
  distances.fill(0.0f);
  distances[kNearLayer] = 200;
  distances[kFarLayer] = 500;
  if (camera) {
    camera->SetLayerCullSpherical(true);
    camera->SetLayerCullDistances(distances);
  }
}

void CameraScript::FixedUpdate() {
  if (!target) return;
  float dt = GetWorld()->GetTime().fixedDeltaTime;
  engine::Transform& t = GetTransform();
  Vector3 T = target->Position();

  nowAngle = PitchFor(T.y, MaxHight());
  float d = engine::math::Distance(t.Position(), T);
  float D = d + (cameraDis - d) * std::min(dt * 10.0f, 1.0f);
  float a = nowAngle * engine::math::Deg2Rad;
  t.SetPosition(T + Vector3(0, D * std::sin(a) + 2.0f, -D * std::cos(a)));
  float x = engine::math::LerpAngle(t.LocalEulerAngles().x, nowAngle, std::min(dt * 5.0f, 1.0f));
  t.SetLocalEulerAngles(Vector3(x, 0, 0));

  float y = t.Position().y;
  float far = y > 100.0f ? y + 200.0f : 300.0f;
  distances[kFarLayer] = far;
  if (camera) {
    camera->SetFarClipPlane(far);
    camera->SetLayerCullDistances(distances);
  }
}

}  // namespace Quellar
