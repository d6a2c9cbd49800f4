#include "game/dialogs/ui_model_anchor.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace Quellar {

namespace {
// The smallest share of its size a growing model is given (a zero scale leaves its normals undefined).
constexpr float kSmallest = 1e-3f;
}  // namespace

engine::Camera* UIModelAnchor::FindCamera() const {
  engine::GameObject* object = engine::FindRelative(GetGameObject(), m_CameraPath);
  return object ? object->GetComponent<engine::Camera>() : nullptr;
}

void UIModelAnchor::Place() {
  engine::GameObject* self = GetGameObject();
  engine::GameObject* widget = self ? self->Parent() : nullptr;
  engine::Camera* camera = FindCamera();
  if (!widget || !camera) return;
  engine::Vector2 window = engine::WidgetScreenCenter(*widget);
  // Canvas units to window pixels: the same scale for both axes, y pointing down on the window.
  float scale = engine::CanvasMapping::Current().Scale();
  window.x += m_Offset.x * scale;
  window.y -= m_Offset.y * scale;
  engine::Vector3 screen = engine::Camera::WindowToScreenPoint(window);
  screen.z = m_Distance;
  GetTransform().SetPosition(camera->ScreenToWorldPoint(screen));

  if (m_Fit)
    if (auto* rt = widget->GetComponent<engine::RectTransform>()) {
      // The widget's corners at the holder's distance give its size in the camera's plane there.
      engine::Rect r = rt->ScreenRect();
      auto at = [&](float x, float y) {
        engine::Vector3 p = engine::Camera::WindowToScreenPoint(engine::Vector2(x, y));
        p.z = m_Distance;
        return camera->ScreenToWorldPoint(p);
      };
      const engine::Vector3 corner = at(r.x, r.y);
      const float width = engine::math::Distance(at(r.x + r.width, r.y), corner);
      const float height = engine::math::Distance(at(r.x, r.y + r.height), corner);
      GetTransform().SetRotation(camera->GetTransform().Rotation());
      // The screen rectangle already holds the scales above (a form popping in): take them out again.
      const engine::Vector3 above = widget->GetTransform().LossyScale();
      auto unscaled = [](float size, float by) { return std::max(size, 1e-4f) / (std::fabs(by) > 1e-4f ? by : 1.0f); };
      GetTransform().SetLocalScale(engine::Vector3(unscaled(width, above.x), unscaled(height, above.y), 1.0f));
    }

  ScaleWithForm();

  if (m_Fade)
    if (auto* renderer = self->GetComponent<engine::Renderer>()) {
      std::shared_ptr<engine::Material> material = renderer->GetMaterial();
      engine::Vector4 colour = material->Color();
      if (m_BaseAlpha < 0.0f) m_BaseAlpha = colour.a;
      colour.a = m_BaseAlpha * GroupAlpha();
      material->SetColor(colour);
    }
}

void UIModelAnchor::ScaleWithForm() {
  if (!m_ScaleIn || m_Fit) return;
  if (!m_BaseScaleKnown) {
    m_BaseScale = GetTransform().LocalScale();
    m_BaseScaleKnown = true;
  }
  const float alpha = std::clamp(GroupAlpha(), 0.0f, 1.0f);
  // Eased, and never quite 0; the same way out, or the car would stand whole over the screen beneath
  // once its window has all but gone.
  const float grow = alpha >= 0.999f ? 1.0f : std::max(alpha * alpha * (3.0f - 2.0f * alpha), kSmallest);
  GetTransform().SetLocalScale(m_BaseScale * grow);
}

float UIModelAnchor::GroupAlpha() const {
  float alpha = 1.0f;
  for (const engine::GameObject* g = GetGameObject(); g; g = g->Parent())
    if (auto* group = g->GetComponent<engine::CanvasGroup>()) alpha *= group->Alpha();
  return alpha;
}

void UIModelAnchor::LateUpdate() { Place(); }

void UIModelAnchor::OnEnable() {
  // A form opening starts its model small from its first frame, before its fade has set its opacity;
  // the first placing then follows that opacity (at once whole in a form that does not fade).
  if (!m_ScaleIn || m_Fit) return;
  if (!m_BaseScaleKnown) {
    m_BaseScale = GetTransform().LocalScale();
    m_BaseScaleKnown = true;
  }
  GetTransform().SetLocalScale(m_BaseScale * kSmallest);
}

void UIModelAnchor::Deserialize(const nlohmann::json& data) {
  m_CameraPath = engine::json::String(data, "camera", m_CameraPath);
  m_Distance = engine::json::Float(data, "distance", m_Distance);
  m_Offset = engine::json::Vec2(data, "offset", m_Offset);
  m_Fit = engine::json::Bool(data, "fit", m_Fit);
  m_Fade = engine::json::Bool(data, "fade", m_Fade);
  m_ScaleIn = engine::json::Bool(data, "scaleIn", m_ScaleIn);
}

}  // namespace Quellar
