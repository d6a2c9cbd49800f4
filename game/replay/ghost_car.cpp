#include "game/replay/ghost_car.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_rows.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

namespace {

constexpr float kGhostAlpha = 0.5f;
// A faint glow of its own, so the ghost reads as a pale blue car on the dark road and in shade.
constexpr engine::Vector4 kGhostGlow{0.12f, 0.28f, 0.42f, 0.0f};
// Closer to the player's car than this (centre to centre, metres) it fades out, gone at the near end.
constexpr float kFadeNear = 2.0f;
constexpr float kFadeFar = 5.0f;
constexpr int kGhostSides = 10;
// Once the run is over the screen fades to the ready screen in this long: the ghost and its marker
// fade out with it (the player's own marker is back at the start by then).
constexpr float kLeaveSeconds = 1.0f;

// A part's ghost tint: pale and bluish, keeping a hint of the part's own colour.
engine::Vector4 GhostTint(const engine::Vector4& c) {
  return {0.45f + 0.35f * c.x, 0.78f + 0.22f * c.y, 1.0f, 1.0f};
}

// The one see-through material of the whole ghost; the parts' tints are in the mesh's colours.
std::shared_ptr<engine::Material> GhostMaterial() {
  auto m = std::make_shared<engine::Material>();
  if (auto shader = engine::Shader::Find("Transparent/Diffuse")) m->SetShader(shader);
  m->SetColor(engine::Vector4(1.0f, 1.0f, 1.0f, kGhostAlpha));
  m->SetColor("_EmissionColor", kGhostGlow);
  m->SetRenderQueue(3000);
  return m;
}

// The marker: a pale car disc on the distance bar, beside the player's own.
const nlohmann::json& MarkerNode() {
  static const nlohmann::json node = nlohmann::json::parse(R"({
    "name": "GhostMarker", "layer": 5,
    "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
       "anchoredPosition": [-280, 0], "sizeDelta": [34, 34]},
      {"type": "CanvasGroup", "interactable": false, "blocksRaycasts": false},
      {"type": "Image", "color": [0.75, 0.9, 1.0, 0.6], "raycastTarget": false,
       "sprite": "Assets/GameMain/UI/UISprites/UI_Circle.png"}],
    "children": [
      {"name": "GhostMarkerIcon", "layer": 5,
       "components": [
         {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
          "anchoredPosition": [0, 0], "sizeDelta": [22, 22]},
         {"type": "Image", "color": [1, 1, 1, 0.6], "raycastTarget": false,
          "sprite": "Assets/GameMain/UI/UISprites/Icon_Car.png"}]}]})");
  return node;
}

MenuForm* OpenMenuForm() {
  auto* ui = GameEntry::UI();
  return ui ? dynamic_cast<MenuForm*>(UIExtension::GetUIForm(ui, UIFormId::MenuForm)) : nullptr;
}

}  // namespace

std::shared_ptr<engine::Mesh> GhostCar::MergedModel(const engine::GameObject& car) {
  auto merged = std::make_shared<engine::Mesh>("GhostCar");
  const engine::Matrix4& toCar = car.GetTransform().WorldToLocalMatrix();
  for (const auto* r : car.GetComponentsInChildren<engine::MeshRenderer>()) {
    const engine::Mesh* mesh = r->IsActiveAndEnabled() ? r->GetMesh() : nullptr;
    const auto material = r->SharedMaterial();
    // Effects (see-through or additive) are no part of the car's shape.
    if (!mesh || mesh->vertices.empty() || (material && material->IsTransparent())) continue;
    // Round parts (the wheels) get fewer sides: most of what drawing the ghost costs a software GL is
    // its triangles, and a see-through copy shows no facets.
    std::shared_ptr<engine::Mesh> coarse;
    if (mesh->name == "Cylinder") {
      const engine::Bounds& b = mesh->LocalBounds();
      coarse = engine::Mesh::Cylinder(b.extents.x, b.extents.y * 2.0f, kGhostSides);
      for (auto& v : coarse->vertices) v += b.center;
      mesh = coarse.get();
    }
    const engine::Matrix4 m = toCar * r->GetTransform().LocalToWorldMatrix();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    const engine::Vector4 tint = GhostTint(material ? material->Color() : engine::Vector4(1.0f));
    const auto base = static_cast<uint32_t>(merged->vertices.size());
    const bool hasNormals = mesh->normals.size() == mesh->vertices.size();
    const bool hasUv = mesh->uv.size() == mesh->vertices.size();
    const bool hasColors = mesh->colors.size() == mesh->vertices.size();
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
      merged->vertices.push_back(engine::Vector3(m * engine::Vector4(mesh->vertices[i], 1.0f)));
      merged->normals.push_back(hasNormals ? glm::normalize(normalMatrix * mesh->normals[i]) : engine::Vector3(0, 1, 0));
      merged->uv.push_back(hasUv ? mesh->uv[i] : engine::Vector2(0.0f));
      merged->colors.push_back(hasColors ? tint * mesh->colors[i] : tint);
    }
    for (uint32_t index : mesh->indices) merged->indices.push_back(base + index);
  }
  if (merged->indices.empty()) return nullptr;
  merged->MarkChanged();
  return merged;
}

GhostCar* GhostCar::Create(engine::World& world, const ReplayFile& best, GameBase& game) {
  Car* car = game.MyCar();
  if (!car || !car->GetGameObject()->FindChild("Model")) return nullptr;
  std::shared_ptr<engine::Mesh> mesh = MergedModel(*car->GetGameObject());
  if (!mesh) return nullptr;
  engine::GameObject* root = world.CreateObject("GhostCar");
  root->SetLayer(kLayer);
  root->AddComponent<engine::MeshFilter>()->SetMesh(std::move(mesh));
  auto* renderer = root->AddComponent<engine::MeshRenderer>();
  auto material = GhostMaterial();
  renderer->SetSharedMaterial(material);
  renderer->SetCastShadows(false);
  auto* ghost = root->AddComponent<GhostCar>();
  ghost->m_Car = engine::Weak(car->GetGameObject());
  ghost->m_Game = &game;
  ghost->m_Renderer = renderer;
  ghost->m_Material = std::move(material);
  ghost->m_Poses = best.poses;
  ghost->m_Times = best.RunTimes();
  ghost->m_StartTime = world.GetTime().time;
  ghost->m_Pose = ghost->m_Poses.front();
  root->GetTransform().SetPosition(ghost->m_Pose.position);
  root->GetTransform().SetRotation(ghost->m_Pose.rotation);

  MenuForm* menu = OpenMenuForm();
  engine::GameObject* bar = menu ? menu->GetGameObject()->FindChild("ProgressRoot/Progress2") : nullptr;
  const DRLevel* level = menu ? menu->LevelRow() : nullptr;
  auto* barRect = bar ? bar->GetComponent<engine::RectTransform>() : nullptr;
  // As the bar places the player's marker: the level's target distance spans the bar (the level
  // does not change during a run).
  if (barRect && level && level->Exp() > 0) {
    try {
      engine::GameObject* marker = engine::ObjectLoader::Instantiate(world, engine::ObjectTemplate(MarkerNode()), bar);
      ghost->m_Marker = engine::Weak(marker);
      ghost->m_MarkerRect = engine::Weak(marker->GetComponent<engine::RectTransform>());
      ghost->m_MarkerGroup = engine::Weak(marker->GetComponent<engine::CanvasGroup>());
      ghost->m_BarWidth = barRect->Size().x;
      ghost->m_Target = static_cast<float>(level->Exp());
    } catch (const std::exception& e) {
      engine::Log::Error("The ghost's marker can not be built: {0}", e.what());
    }
  }
  ghost->PlaceMarker();
  ghost->FadeNearCar();
  return ghost;
}

void GhostCar::Remove(engine::World& world, GhostCar* ghost) {
  if (!ghost || world.Closing()) return;
  if (engine::GameObject* marker = ghost->m_Marker.Get()) world.Destroy(marker);
  if (!ghost->GetGameObject()->IsDestroyed()) world.Destroy(ghost->GetGameObject());
}

void GhostCar::LateUpdate() {
  if (m_Poses.empty()) return;
  double t = GetWorld()->GetTime().time - m_StartTime;
  // Times only grow: walk on from the last frame shown.
  while (m_Index + 1 < m_Times.size() && m_Times[m_Index + 1] <= t) ++m_Index;
  const ReplayPose& a = m_Poses[m_Index];
  if (t < m_Times[m_Index] || m_Index + 1 >= m_Poses.size()) {
    m_Pose = t < m_Times[0] ? m_Poses[0] : a;
  } else {
    const ReplayPose& b = m_Poses[m_Index + 1];
    double span = m_Times[m_Index + 1] - m_Times[m_Index];
    float k = span > 0.0 ? static_cast<float>((t - m_Times[m_Index]) / span) : 0.0f;
    if (k <= 0.0f) {
      m_Pose = a;  // on a recorded frame: its pose exactly (slerp at 0 may be an ulp off)
    } else {
      m_Pose.position = a.position + (b.position - a.position) * k;
      m_Pose.rotation = glm::slerp(a.rotation, b.rotation, k);
    }
  }
  engine::Transform& tr = GetGameObject()->GetTransform();
  tr.SetPosition(m_Pose.position);
  tr.SetRotation(m_Pose.rotation);
  Leave();
  FadeNearCar();
  PlaceMarker();
}

void GhostCar::Leave() {
  if (m_LeaveStart < 0.0 && m_Game && m_Game->GameOver()) m_LeaveStart = GetWorld()->GetTime().time;
  if (m_LeaveStart < 0.0) return;
  const double gone = (GetWorld()->GetTime().time - m_LeaveStart) / kLeaveSeconds;
  m_Presence = std::clamp(1.0f - static_cast<float>(gone), 0.0f, 1.0f);
  engine::GameObject* marker = m_Marker.Get();
  if (!marker) return;
  if (engine::CanvasGroup* group = m_MarkerGroup.Get()) group->SetAlpha(m_Presence);
  if (m_Presence <= 0.0f && marker->ActiveSelf()) marker->SetActive(false);
}

void GhostCar::FadeNearCar() {
  engine::GameObject* car = m_Car.Get();
  float k = 1.0f;
  if (car) {
    float d = glm::distance(car->GetTransform().Position(), m_Pose.position);
    k = std::clamp((d - kFadeNear) / (kFadeFar - kFadeNear), 0.0f, 1.0f);
  }
  // In steps of 1/32: the material is only touched while the fade moves, and a gone ghost is not drawn.
  float alpha = std::round(k * m_Presence * 32.0f) / 32.0f * kGhostAlpha;
  if (alpha == m_Alpha) return;
  m_Alpha = alpha;
  m_Material->SetColor(engine::Vector4(1.0f, 1.0f, 1.0f, alpha));
  m_Renderer->SetEnabled(alpha > 0.0f);
}

void GhostCar::PlaceMarker() {
  engine::RectTransform* rect = m_MarkerRect.Get();
  if (!rect || m_Target <= 0.0f) return;
  // Until the run counts the distance the player's marker stands at the bar's start while both cars
  // wait at the start line; the ghost's recorded run waited there just as long. From then on both
  // count whole metres, so level cars stand at one place on the bar.
  m_Released = m_Released || (m_Game && m_Game->CountsDistance());
  float d = m_Released ? std::clamp(std::floor(m_Pose.position.z), 0.0f, m_Target) : 0.0f;
  float x = d / m_Target * m_BarWidth - m_BarWidth / 2.0f;
  if (m_MarkerPlaced && x == m_MarkerX) return;
  m_MarkerX = x;
  m_MarkerPlaced = true;
  rect->SetAnchoredPosition({x, 0.0f});
}

}  // namespace Quellar
