/*
 * Works out a canvas's place in its tree, its draw order and its mapping to the screen, and reads
 * its settings from JSON. The tree is not cached: each query walks the parents again, so
 * reparenting takes effect at once. Size and mapping calls use the outermost canvas and the
 * current game area, so a nested canvas's own reference resolution has no effect on them.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/ui_json.h"

namespace engine {

namespace {
// Starts at the parent, so a canvas never finds itself; null means it is a root.
Canvas* ParentCanvas(const Canvas& c) {
  for (GameObject* g = c.GetGameObject()->Parent(); g; g = g->Parent())
    if (auto* p = g->GetComponent<Canvas>()) return p;
  return nullptr;
}
}  // namespace

CanvasMapping CanvasMapping::Current(Vector2 referenceResolution) {
  CanvasMapping m;
  m.gameArea = Screen::GameArea();
  m.referenceResolution = referenceResolution;
  return m;
}

namespace {
// Created on first use, so it is ready for whichever canvas is constructed first.
std::vector<Canvas*>& AliveCanvases() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace

Canvas::Canvas() { AliveCanvases().push_back(this); }
Canvas::~Canvas() { std::erase(AliveCanvases(), this); }
const std::vector<Canvas*>& Canvas::Alive() { return AliveCanvases(); }

bool Canvas::IsRootCanvas() const { return ParentCanvas(*this) == nullptr; }

Canvas* Canvas::RootCanvas() const {
  const Canvas* c = this;
  while (Canvas* p = ParentCanvas(*c)) c = p;
  return const_cast<Canvas*>(c);
}

// Climbs until a canvas overrides sorting or has no parent canvas. If C does not override and sits
// in B, which overrides with order 10, C draws at 10 whatever its own order.
const Canvas* Canvas::SortingCanvas() const {
  const Canvas* c = this;
  while (!c->m_OverrideSorting) {
    Canvas* p = ParentCanvas(*c);
    if (!p) break;
    c = p;
  }
  return c;
}

int Canvas::EffectiveSortingOrder() const { return SortingCanvas()->m_SortingOrder; }

// A game area 1080 pixels wide with a reference width of 720 gives 1.5.
float Canvas::ScaleFactor() const {
  const Canvas* r = RootCanvas();
  return CanvasMapping::Current(r->m_ReferenceResolution).Scale();
}

Vector2 Canvas::CanvasSize() const {
  const Canvas* r = RootCanvas();
  return CanvasMapping::Current(r->m_ReferenceResolution).CanvasSize();
}

Vector2 Canvas::ScreenToCanvas(Vector2 screen) const {
  return CanvasMapping::Current(RootCanvas()->m_ReferenceResolution).ScreenToCanvas(screen);
}

Vector2 Canvas::CanvasToScreen(Vector2 canvas) const {
  return CanvasMapping::Current(RootCanvas()->m_ReferenceResolution).CanvasToScreen(canvas);
}

void Canvas::Deserialize(const nlohmann::json& j) {
  if (j.contains("renderMode") && j["renderMode"].is_string())
    m_RenderMode = uijson::ParseEnum<RenderMode>(j["renderMode"].get<std::string>(),
                                                 {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                  {"Overlay", RenderMode::ScreenSpaceOverlay},
                                                  {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                  {"Camera", RenderMode::ScreenSpaceCamera},
                                                  {"WorldSpace", RenderMode::WorldSpace},
                                                  {"World", RenderMode::WorldSpace}},
                                                 RenderMode::ScreenSpaceOverlay, "canvas render mode");
  m_SortingOrder = json::Int(j, "sortingOrder", m_SortingOrder);
  m_OverrideSorting = json::Bool(j, "overrideSorting", m_OverrideSorting);
  m_ReferenceResolution = json::Vec2(j, "referenceResolution", m_ReferenceResolution);
  // One bad side replaces both: 0 by 1920 becomes 720 by 1280, not 720 by 1920.
  if (m_ReferenceResolution.x <= 0 || m_ReferenceResolution.y <= 0) m_ReferenceResolution = {720.0f, 1280.0f};
  m_WorldScale = json::Float(j, "worldScale", m_WorldScale);
  m_PlaneDistance = json::Float(j, "planeDistance", m_PlaneDistance);
}

}  // namespace engine
