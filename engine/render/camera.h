#pragma once
// A camera: perspective or orthographic projection, viewport rectangle, clip planes, culling mask and
// per-layer culling distances. All math is in the game's frame (+z forward); the projection maps
// straight to GL clip space, so no part of the game sees a flipped axis.
//
// A camera's screen points are pixels of the letterboxed game area with the origin at its lower-left
// corner, y up. Window pixels (pointer positions: top-left origin, bars included) convert with
// WindowToScreenPoint.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/input/screen.h"
#include "engine/render/bounds.h"

namespace engine {

class World;

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0, 0, 1};
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  Camera();

  /// The first active, enabled camera tagged "MainCamera" (nullptr when there is none).
  static Camera* Main(const World& world);
  /// Active, enabled cameras sorted by depth (then creation order).
  static std::vector<Camera*> AllCameras(const World& world);

  float FieldOfView() const { return m_FieldOfView; }  ///< vertical, degrees
  void SetFieldOfView(float degrees);
  float NearClipPlane() const { return m_Near; }
  void SetNearClipPlane(float v);
  float FarClipPlane() const { return m_Far; }
  void SetFarClipPlane(float v);
  bool Orthographic() const { return m_Orthographic; }
  void SetOrthographic(bool v) { m_Orthographic = v; }
  float OrthographicSize() const { return m_OrthoSize; }  ///< half the view height in units
  void SetOrthographicSize(float v) { m_OrthoSize = v > 0 ? v : 0.01f; }
  float Depth() const { return m_Depth; }
  void SetDepth(float d) { m_Depth = d; }
  CameraClearFlags ClearFlags() const { return m_ClearFlags; }
  void SetClearFlags(CameraClearFlags f) { m_ClearFlags = f; }
  Vector4 BackgroundColor() const { return m_Background; }
  void SetBackgroundColor(const Vector4& c) { m_Background = c; }
  uint32_t CullingMask() const { return m_CullingMask; }
  void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }

  /// Viewport in fractions of the game area, origin lower-left. Values past the edges shift the
  /// picture (camera shake).
  const Rect& GetRect() const { return m_Rect; }
  void SetRect(const Rect& r) { m_Rect = r; }
  /// The viewport in pixels of the game area (origin lower-left).
  Rect PixelRect() const;
  /// Width and height of the game area in pixels: the size screen points are measured in.
  static Vector2 ScreenSize();
  /// Window pixels (top-left origin, as pointers report them) -> a screen point of the cameras.
  static Vector3 WindowToScreenPoint(const Vector2& windowPixels);
  /// The reverse: a camera screen point -> window pixels.
  static Vector2 ScreenToWindowPoint(const Vector3& screen);
  float Aspect() const;

  /// Per-layer culling distances; 0 means the far clip plane.
  const std::array<float, 32>& LayerCullDistances() const { return m_LayerCull; }
  void SetLayerCullDistances(const std::array<float, 32>& d) { m_LayerCull = d; }
  void SetLayerCullDistances(const std::vector<float>& d);
  /// Cull by the distance between camera and object instead of the depth along the view.
  bool LayerCullSpherical() const { return m_CullSpherical; }
  void SetLayerCullSpherical(bool v) { m_CullSpherical = v; }

  /// World to camera space (+z forward), rotation and position only.
  Matrix4 WorldToCameraMatrix() const;
  Matrix4 ProjectionMatrix() const;
  Matrix4 ViewProjection() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

  /// Pixels of the game area from its lower-left corner; z = depth in front of the camera in units.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  /// Fractions of the viewport (0..1 inside it); z = depth.
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  /// z = depth in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ViewportPointToRay(const Vector3& viewport) const;

  /// What culling tests against: the six clip planes and the camera's place, taken once per frame.
  struct Frustum {
    Vector4 planes[6];
    Vector3 position{0.0f};
    Vector3 forward{0, 0, 1};
  };
  Frustum ComputeFrustum() const;
  /// Whether something on `layer` with these world bounds would be drawn by this camera.
  bool IsVisible(const Bounds& bounds, int layer) const { return IsVisible(bounds, layer, ComputeFrustum()); }
  /// The same against a frustum of this camera computed earlier in the frame.
  bool IsVisible(const Bounds& bounds, int layer, const Frustum& frustum) const;
  /// The culling distance used for `layer` (the far plane when its entry is 0).
  float CullDistance(int layer) const;

  /// Content: "fieldOfView", "near", "far", "orthographic", "orthographicSize", "depth",
  /// "clearFlags" ("Skybox", "SolidColor", "Depth", "Nothing"), "backgroundColor", "rect" [x,y,w,h],
  /// "cullingMask" (number or list of layers), "layerCullDistances" [32], "layerCullSpherical".
  void Deserialize(const nlohmann::json& data) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  float m_FieldOfView = 60.0f;
  float m_Near = 0.3f;
  float m_Far = 1000.0f;
  bool m_Orthographic = false;
  float m_OrthoSize = 5.0f;
  float m_Depth = 0.0f;
  CameraClearFlags m_ClearFlags = CameraClearFlags::Skybox;
  Vector4 m_Background{0.19f, 0.3f, 0.47f, 1.0f};
  uint32_t m_CullingMask = 0xFFFFFFFFu;
  Rect m_Rect{0, 0, 1, 1};
  std::array<float, 32> m_LayerCull{};
  bool m_CullSpherical = false;
};

}  // namespace engine
