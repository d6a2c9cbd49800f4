#include "game/replay/ghost_car.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/scene/object_loader.h"
#include "engine/ui/rect_transform.h"
#include "game/data/data_rows.h"
#include "game/run/car.h"
#include "game/run/game_base.h"
#include "game/shell/game_entry.h"
#include "game/ui/menu_form.h"
#include "game/ui/ui_extension.h"

namespace Quellar {

namespace {

constexpr float kGhostAlpha = 0.35f;

// A see-through, pale copy of a car material: it tints the ghost without hiding the road.
std::shared_ptr<engine::Material> GhostMaterial(const std::shared_ptr<engine::Material>& source) {
  auto m = source ? source->Clone() : std::make_shared<engine::Material>();
  if (auto shader = engine::Shader::Find("Transparent/Diffuse")) m->SetShader(shader);
  engine::Vector4 c = source ? source->Color() : engine::Vector4(1.0f);
  m->SetColor(engine::Vector4(0.55f + 0.45f * c.x, 0.7f + 0.3f * c.y, 1.0f, kGhostAlpha));
  m->SetRenderQueue(3000);
  return m;
}

// Copies the renderers of `from`'s subtree under `to`: meshes shared, materials made see-through.
void CopyModel(engine::World& world, const engine::GameObject& from, engine::GameObject* to) {
  to->GetTransform().SetLocalPosition(from.GetTransform().LocalPosition());
  to->GetTransform().SetLocalRotation(from.GetTransform().LocalRotation());
  to->GetTransform().SetLocalScale(from.GetTransform().LocalScale());
  const auto* filter = from.GetComponent<engine::MeshFilter>();
  const auto* renderer = from.GetComponent<engine::MeshRenderer>();
  if (filter && renderer && filter->GetMesh()) {
    to->AddComponent<engine::MeshFilter>()->SetMesh(filter->GetMesh());
    auto* r = to->AddComponent<engine::MeshRenderer>();
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const auto& m : renderer->SharedMaterials()) materials.push_back(GhostMaterial(m));
    if (materials.empty()) materials.push_back(GhostMaterial(nullptr));
    r->SetSharedMaterials(std::move(materials));
    r->SetCastShadows(false);
  }
  for (const engine::GameObject* child : from.Children())
    if (child->ActiveSelf()) CopyModel(world, *child, world.CreateObject(child->Name(), to));
}

// The marker: a pale car disc on the distance bar, beside the player's own.
const nlohmann::json& MarkerNode() {
  static const nlohmann::json node = nlohmann::json::parse(R"({
    "name": "GhostMarker", "layer": 5,
    "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
       "anchoredPosition": [-280, 0], "sizeDelta": [34, 34]},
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

GhostCar* GhostCar::Create(engine::World& world, const ReplayFile& best, GameBase& game) {
  Car* car = game.MyCar();
  engine::GameObject* model = car ? car->GetGameObject()->FindChild("Model") : nullptr;
  if (!model) return nullptr;
  engine::GameObject* root = world.CreateObject("GhostCar");
  engine::GameObject* body = world.CreateObject("Model", root);
  CopyModel(world, *model, body);
  auto* ghost = root->AddComponent<GhostCar>();
  ghost->m_Poses = best.poses;
  ghost->m_Times = best.RunTimes();
  ghost->m_StartTime = world.GetTime().time;
  ghost->m_Pose = ghost->m_Poses.front();
  root->GetTransform().SetPosition(ghost->m_Pose.position);
  root->GetTransform().SetRotation(ghost->m_Pose.rotation);

  if (MenuForm* menu = OpenMenuForm()) {
    engine::GameObject* bar = menu->GetGameObject()->FindChild("ProgressRoot/Progress2");
    if (bar) {
      try {
        ghost->m_Marker = engine::ObjectLoader::Instantiate(world, engine::ObjectTemplate(MarkerNode()), bar);
      } catch (const std::exception& e) {
        engine::Log::Error("The ghost's marker can not be built: {0}", e.what());
      }
    }
  }
  ghost->PlaceMarker();
  return ghost;
}

void GhostCar::Remove(engine::World& world, GhostCar* ghost) {
  if (!ghost || world.Closing()) return;
  if (ghost->m_Marker && !ghost->m_Marker->IsDestroyed()) world.Destroy(ghost->m_Marker);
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
    m_Pose.position = a.position + (b.position - a.position) * k;
    m_Pose.rotation = glm::slerp(a.rotation, b.rotation, k);
  }
  engine::Transform& tr = GetGameObject()->GetTransform();
  tr.SetPosition(m_Pose.position);
  tr.SetRotation(m_Pose.rotation);
  PlaceMarker();
}

void GhostCar::PlaceMarker() {
  if (!m_Marker || m_Marker->IsDestroyed()) return;
  MenuForm* menu = OpenMenuForm();
  const DRLevel* level = menu ? menu->LevelRow() : nullptr;
  engine::GameObject* bar = m_Marker->Parent();
  auto* rect = bar ? bar->GetComponent<engine::RectTransform>() : nullptr;
  if (!level || !rect || level->Exp() <= 0) {
    if (m_Marker->ActiveSelf()) m_Marker->SetActive(false);
    return;
  }
  if (!m_Marker->ActiveSelf()) m_Marker->SetActive(true);
  // As the bar places the player's marker: the level's target distance spans the bar.
  float target = static_cast<float>(level->Exp());
  float d = std::clamp(m_Pose.position.z, 0.0f, target);
  float width = rect->Size().x;
  if (auto* marker = m_Marker->GetComponent<engine::RectTransform>())
    marker->SetAnchoredPosition({d / target * width - width / 2.0f, 0.0f});
}

}  // namespace Quellar
