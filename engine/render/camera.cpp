/*
 * Turns a camera's settings into matrices, point conversions, rays and visibility tests. Enabled
 * cameras sit in the world's RenderRegistry, which Main and AllCameras search. Conversions chain
 * through viewport fractions: world to viewport uses the view and projection matrices, viewport to
 * screen uses PixelRect, and the way back inverts both. Matrices are rebuilt on each call from the
 * transform, the settings and the current game area, so culling many objects should compute one
 * Frustum and pass it to IsVisible.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_registry.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

Camera::Camera() { m_LayerCull.fill(0.0f); }

void Camera::OnEnable() { RenderRegistry::Of(*GetWorld())->Add(this); }

void Camera::OnDisable() {
  if (auto* r = RenderRegistry::Find(*GetWorld())) r->Remove(this);
}

Camera* Camera::Main(const World& world) {
  if (auto* registry = RenderRegistry::Find(world))
    for (Camera* c : registry->Cameras())
      if (c->IsActiveAndEnabled() && c->GetGameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras(const World& world) {
  std::vector<Camera*> out;
  if (auto* registry = RenderRegistry::Find(world))
    for (Camera* c : registry->Cameras())
      if (c->IsActiveAndEnabled()) out.push_back(c);
  // The sort is stable so that cameras of equal depth keep the registry's order and do not swap
  // places between frames.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
  return out;
}

void Camera::SetFieldOfView(float degrees) { m_FieldOfView = math::Clamp(degrees, 0.01f, 179.0f); }
void Camera::SetNearClipPlane(float v) { m_Near = std::max(v, 0.001f); }
void Camera::SetFarClipPlane(float v) { m_Far = std::max(v, m_Near + 0.001f); }

void Camera::SetLayerCullDistances(const std::vector<float>& d) {
  m_LayerCull.fill(0.0f);
  for (size_t i = 0; i < d.size() && i < m_LayerCull.size(); ++i) m_LayerCull[i] = d[i];
}

Vector2 Camera::ScreenSize() {
  Rect area = Screen::GameArea();
  return {std::max(1.0f, area.width), std::max(1.0f, area.height)};
}

Vector3 Camera::WindowToScreenPoint(const Vector2& p) {
  Rect area = Screen::GameArea();
  // Flips y within the game area. With the area at y = 100 and 1000 high, window y 100 (its top)
  // gives 1000 and window y 1100 gives 0.
  return {p.x - area.x, area.y + area.height - p.y, 0.0f};
}

Vector2 Camera::ScreenToWindowPoint(const Vector3& s) {
  Rect area = Screen::GameArea();
  return {area.x + s.x, area.y + area.height - s.y};
}

Rect Camera::PixelRect() const {
  Vector2 size = ScreenSize();
  return {m_Rect.x * size.x, m_Rect.y * size.y, m_Rect.width * size.x, m_Rect.height * size.y};
}

float Camera::Aspect() const {
  Rect p = PixelRect();
  return p.height > 0 && p.width > 0 ? p.width / p.height : 1.0f;
}

Matrix4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  Matrix4 m = glm::translate(Matrix4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
  return glm::inverse(m);
}

Matrix4 Camera::ProjectionMatrix() const {
  // SetNearClipPlane does not move the far plane, so the gap is enforced again here: far 10 with
  // near later set to 20 projects with 20.001.
  float far = std::max(m_Far, m_Near + 0.001f);
  if (m_Orthographic) {
    float a = Aspect();
    // LH keeps +z forward and NO maps depth to -1..1, as GL clip space expects. The size is half
    // the height: 5 at an aspect of 2 shows 20 by 10 units.
    return glm::orthoLH_NO(-m_OrthoSize * a, m_OrthoSize * a, -m_OrthoSize, m_OrthoSize, m_Near, far);
  }
  return glm::perspectiveLH_NO(m_FieldOfView * math::Deg2Rad, Aspect(), m_Near, far);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 view = WorldToCameraMatrix() * Vector4(world, 1.0f);
  Vector4 clip = ProjectionMatrix() * view;
  float w = std::fabs(clip.w) < 1e-7f ? 1e-7f : clip.w;
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  Rect p = PixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Rect p = PixelRect();
  return {p.width != 0 ? (s.x - p.x) / p.width : 0.0f, p.height != 0 ? (s.y - p.y) / p.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  // The point at depth v.z on the ray through the viewport point.
  Matrix4 invProj = glm::inverse(ProjectionMatrix());
  // Unprojects the viewport point on the near and far planes, then slides along that line to depth
  // v.z, which serves both projections. With near 0.3, far 1000 and v.z 10 the fraction is 9.7 /
  // 999.7, about 0.0097. Depths outside the planes extrapolate along the same line.
  Vector4 nearPt = invProj * Vector4(v.x * 2 - 1, v.y * 2 - 1, -1, 1);
  Vector4 farPt = invProj * Vector4(v.x * 2 - 1, v.y * 2 - 1, 1, 1);
  Vector3 a = Vector3(nearPt) / nearPt.w, b = Vector3(farPt) / farPt.w;
  Vector3 camPoint;
  if (std::fabs(b.z - a.z) < 1e-9f) camPoint = a;
  else camPoint = a + (b - a) * ((v.z - a.z) / (b.z - a.z));
  Matrix4 camToWorld = glm::inverse(WorldToCameraMatrix());
  return Vector3(camToWorld * Vector4(camPoint, 1.0f));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  // The ray starts on the near plane, not at the camera. The second point only gives the
  // direction, which is normalised so that GetPoint measures world units.
  Vector3 a = ViewportToWorldPoint({v.x, v.y, m_Near});
  Vector3 b = ViewportToWorldPoint({v.x, v.y, m_Near + 1.0f});
  Ray r;
  r.origin = a;
  r.direction = math::Normalized(b - a);
  return r;
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

float Camera::CullDistance(int layer) const {
  if (layer < 0 || layer >= 32) return m_Far;
  float d = m_LayerCull[static_cast<size_t>(layer)];
  return d > 0.0f ? d : m_Far;
}

Camera::Frustum Camera::ComputeFrustum() const {
  // Planes from the view-projection rows (Gribb and Hartmann).
  Frustum f;
  Matrix4 m = ViewProjection();
  // glm stores columns first, so a row is gathered across all four. Row 3 plus row 0 is the left
  // plane, because a point is inside when clip x >= -w. The planes are left unnormalised:
  // IsVisible needs only the sign.
  auto row = [&](int r) { return Vector4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  f.planes[0] = row(3) + row(0);
  f.planes[1] = row(3) - row(0);
  f.planes[2] = row(3) + row(1);
  f.planes[3] = row(3) - row(1);
  f.planes[4] = row(3) + row(2);
  f.planes[5] = row(3) - row(2);
  f.position = GetTransform().Position();
  f.forward = GetTransform().Forward();
  return f;
}

bool Camera::IsVisible(const Bounds& b, int layer, const Frustum& f) const {
  if (layer < 0 || layer >= 32 || !(m_CullingMask & (1u << layer))) return false;
  float limit = CullDistance(layer);
  // A limit at or beyond the far plane is left to the plane test. The distance is taken to the
  // box's centre, so a big box vanishes once its centre passes the limit, even if its near side is
  // closer.
  if (limit < m_Far) {
    float d = m_CullSpherical ? math::Distance(f.position, b.center) : glm::dot(b.center - f.position, f.forward);
    if (d > limit) return false;
  }
  // The box is outside when it lies wholly behind one plane.
  for (const Vector4& p : f.planes) {
    Vector3 n(p);
    // r is the box's reach along the plane's normal. With extents (1, 2, 3) and normal (0, 0, 1)
    // it is 3: a centre 2 behind the plane gives 1 and stays, one 4 behind gives -1 and is culled.
    float r = b.extents.x * std::fabs(n.x) + b.extents.y * std::fabs(n.y) + b.extents.z * std::fabs(n.z);
    if (glm::dot(n, b.center) + p.w + r < 0.0f) return false;
  }
  return true;
}

// A missing key keeps the current value. Near is read before far because SetFarClipPlane clamps
// against it.
void Camera::Deserialize(const nlohmann::json& data) {
  SetFieldOfView(json::Float(data, "fieldOfView", m_FieldOfView));
  SetNearClipPlane(json::Float(data, "near", m_Near));
  SetFarClipPlane(json::Float(data, "far", m_Far));
  m_Orthographic = json::Bool(data, "orthographic", m_Orthographic);
  SetOrthographicSize(json::Float(data, "orthographicSize", m_OrthoSize));
  m_Depth = json::Float(data, "depth", m_Depth);
  m_Background = json::Color(data, "backgroundColor", m_Background);
  std::string flags = json::String(data, "clearFlags", "");
  if (flags == "Skybox") m_ClearFlags = CameraClearFlags::Skybox;
  else if (flags == "SolidColor") m_ClearFlags = CameraClearFlags::SolidColor;
  else if (flags == "Depth") m_ClearFlags = CameraClearFlags::Depth;
  else if (flags == "Nothing") m_ClearFlags = CameraClearFlags::Nothing;
  else if (!flags.empty()) Log::Error("Unknown camera clearFlags '{0}'.", flags);
  if (data.contains("rect")) {
    Vector4 r = json::Vec4(data, "rect", Vector4(0, 0, 1, 1));
    m_Rect = {r.x, r.y, r.z, r.w};
  }
  if (data.contains("cullingMask")) {
    const auto& cm = data["cullingMask"];
    // Read as a signed 64-bit number, so -1 becomes 0xFFFFFFFF, all layers.
    if (cm.is_number_integer()) m_CullingMask = static_cast<uint32_t>(cm.get<int64_t>());
    else if (cm.is_array()) {
      // A list replaces the mask: [0, 5] gives 33. An unknown entry is logged and skipped while
      // the others still count.
      m_CullingMask = 0;
      for (const auto& l : cm) {
        int layer = l.is_number_integer() ? l.get<int>() : (l.is_string() ? Layers::NameToLayer(l.get<std::string>()) : -1);
        if (layer >= 0 && layer < 32) m_CullingMask |= 1u << layer;
        else Log::Error("Unknown layer in cullingMask of '{0}'.", Name());
      }
    }
  }
  if (data.contains("layerCullDistances") && data["layerCullDistances"].is_array()) {
    std::vector<float> d;
    // An entry that is not a number becomes 0, the far plane, so the entries after it keep their
    // layer index.
    for (const auto& v : data["layerCullDistances"]) d.push_back(v.is_number() ? v.get<float>() : 0.0f);
    SetLayerCullDistances(d);
  }
  m_CullSpherical = json::Bool(data, "layerCullSpherical", m_CullSpherical);
  // Comes last, so a camera switched on here already has its other settings.
  if (data.contains("enabled")) SetEnabled(json::Bool(data, "enabled", true));
}

}  // namespace engine
