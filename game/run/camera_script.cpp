#include "game/run/camera_script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_registry.h"
#include "engine/render/render_settings.h"
#include "engine/scene/component_registry.h"
#include "game/data/config_component.h"
#include "game/shell/game_entry.h"

namespace Quellar {

using engine::Vector3;

namespace {
constexpr int kNearLayer = 12;   // culled at 200 units
constexpr int kFarLayer = 16;    // culled with the far plane
constexpr float kDefaultMaxHight = 100.0f;
constexpr float kMaxFar = 4000.0f;
constexpr float kFlightHeight = 20.0f;  // camera height above which the view reaches the fog's end
constexpr float kNearPerHeight = 0.1f;   // near plane per unit of camera height
constexpr float kNearShareOfTarget = 0.4f;  // the car itself stays well beyond the near plane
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

CameraScript::View CameraScript::ViewFor(float y, float fogStart, float fogEnd, float fogScale, float distance) {
  View v{fogStart, fogEnd, y > 100.0f ? y + 200.0f : 300.0f, 0.3f};
  const float h = std::max(y, 0.0f);
  // Near: the ground layers lie centimetres apart; from high up they are hundreds of units away.
  v.nearClip = std::clamp(h * kNearPerHeight, 0.3f, std::max(0.3f, distance * kNearShareOfTarget));
  // On the road the view keeps its own far plane; from flight height on it reaches the fog's end.
  if (fogEnd <= 0.0f || h <= kFlightHeight) return v;
  // The fog starts and ends at the same distances along the ground as it does on the road.
  v.fogStart = std::sqrt(fogStart * fogStart + h * h);
  v.fogEnd = std::sqrt(fogEnd * fogEnd + h * h);
  v.farClip = std::clamp(std::max(v.farClip, v.fogEnd * fogScale * 1.02f), v.farClip, kMaxFar);
  return v;
}

void CameraScript::ApplyView(float y, float distance) {
  // Looked up each step (the list is short): the look may come and go with its scene.
  engine::RenderSettings* fog = nullptr;
  if (auto* registry = engine::RenderRegistry::Find(*GetWorld()))
    for (engine::RenderSettings* r : registry->Settings())
      if (r->IsActiveAndEnabled()) {
        if (r->look.fog && r->look.fogMode == engine::FogMode::Linear) fog = r;
        break;
      }
  if (fog != m_Fog || !m_ViewChanged) {
    m_Fog = fog;
    if (fog) {
      m_FogStart = fog->look.fogStart;
      m_FogEnd = fog->look.fogEnd;
    }
  }
  if (camera && !m_ViewChanged) m_Near = camera->NearClipPlane();
  View v = ViewFor(y, m_FogStart, m_Fog ? m_FogEnd : 0.0f, engine::RenderQuality::Current().fogDistance, distance);
  v.nearClip = std::max(v.nearClip, m_Near);
  if (m_Fog) {
    m_Fog->look.fogStart = v.fogStart;
    m_Fog->look.fogEnd = v.fogEnd;
  }
  distances[kFarLayer] = v.farClip;
  if (camera) {
    camera->SetFarClipPlane(v.farClip);
    camera->SetNearClipPlane(v.nearClip);
    camera->SetLayerCullDistances(distances);
  }
  m_ViewChanged = true;
}

void CameraScript::RestoreView() {
  if (!m_ViewChanged) return;
  m_ViewChanged = false;
  bool present = false;
  if (auto* registry = engine::RenderRegistry::Find(*GetWorld()))
    for (engine::RenderSettings* r : registry->Settings()) present = present || r == m_Fog;
  if (m_Fog && present) {
    m_Fog->look.fogStart = m_FogStart;
    m_Fog->look.fogEnd = m_FogEnd;
  }
  if (camera) camera->SetNearClipPlane(m_Near);
}

void CameraScript::FixedUpdate() {
  if (!target) {
    RestoreView();
    return;
  }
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

  ApplyView(t.Position().y, D);
}

}  // namespace Quellar
