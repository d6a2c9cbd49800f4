#include "game/dialogs/ui_model_anchor.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace Quellar {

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
}

void UIModelAnchor::LateUpdate() { Place(); }

void UIModelAnchor::Deserialize(const nlohmann::json& data) {
  m_CameraPath = engine::json::String(data, "camera", m_CameraPath);
  m_Distance = engine::json::Float(data, "distance", m_Distance);
  m_Offset = engine::json::Vec2(data, "offset", m_Offset);
}

}  // namespace Quellar
