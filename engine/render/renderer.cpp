/*
 * Manages a renderer's materials, its place in the world's registry and the cached bounds of mesh
 * renderers. Materials start out shared and are cloned on the first request for private copies.
 * Enabling registers the renderer and queues its textures for upload, disabling takes it off the
 * list, and destruction also clears what the registry and culling still hold about it.
 */
#include "engine/render/renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/render/culling_system.h"
#include "engine/render/material.h"
#include "engine/render/render_registry.h"
#include "engine/render/texture.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

std::shared_ptr<Material> Renderer::SharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }

namespace {
void QueueTextures(const std::vector<std::shared_ptr<Material>>& materials) {
  for (const auto& m : materials)
    if (m)
      if (auto t = m->MainTexture()) Texture::QueueUpload(t);
}
}  // namespace

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (m_Materials.empty()) m_Materials.push_back(std::move(m));
  else m_Materials[0] = std::move(m);
  // The new material is shared again, so the next Materials() call clones the whole list,
  // including slots that were cloned before.
  m_Instanced = false;
  // An inactive renderer queues nothing here; OnEnable() does it when the renderer comes on.
  if (IsActiveAndEnabled()) QueueTextures(m_Materials);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  m_Materials = std::move(m);
  m_Instanced = false;
  if (IsActiveAndEnabled()) QueueTextures(m_Materials);
}

const std::vector<std::shared_ptr<Material>>& Renderer::Materials() {
  if (!m_Instanced) {
    // Clones replace the shared pointers in the same list, so SharedMaterial() returns the private
    // copy from then on. Null slots stay null.
    for (auto& m : m_Materials)
      if (m) m = m->Clone();
    m_Instanced = true;
  }
  return m_Materials;
}

std::shared_ptr<Material> Renderer::GetMaterial() {
  if (m_Materials.empty()) {
    m_Materials.push_back(std::make_shared<Material>("Standard"));
    // This material was just made for this renderer alone, so marking it as instanced spares a
    // pointless clone.
    m_Instanced = true;
  }
  return Materials()[0];
}

void Renderer::Deserialize(const nlohmann::json& data) {
  m_SortingOrder = json::Int(data, "sortingOrder", m_SortingOrder);
  m_CastShadows = json::Bool(data, "castShadows", m_CastShadows);
  // An array under "materials" wins over "material"; with neither key the present list stays.
  if (data.contains("materials") && data["materials"].is_array()) {
    m_Materials.clear();
    for (const auto& m : data["materials"]) m_Materials.push_back(Material::FromContent(m));
  } else if (data.contains("material")) {
    m_Materials = {Material::FromContent(data["material"])};
  }
  m_Instanced = false;
  if (data.contains("enabled")) SetEnabled(json::Bool(data, "enabled", true));
}

void Renderer::OnEnable() {
  RenderRegistry::Of(*GetWorld())->Add(this);
  QueueTextures(m_Materials);
}

void Renderer::OnDisable() {
  if (auto* r = RenderRegistry::Find(*GetWorld())) r->Remove(this);
}

void Renderer::OnDestroy() {
  // Pointers kept for a later OnBecameInvisible would dangle once this renderer is gone.
  if (auto* r = RenderRegistry::Find(*GetWorld())) r->Forget(this);
  // A renderer destroyed on its own (its object stays) leaves the cameras' lists at once.
  if (auto* culling = GetWorld()->GetSystem<CullingSystem>()) culling->Forget(this);
}

void MeshFilter::Deserialize(const nlohmann::json& data) {
  if (data.contains("mesh")) m_Mesh = Mesh::FromContent(data["mesh"]);
}

MeshFilter* MeshRenderer::Filter() const {
  uint32_t version = GetGameObject()->ComponentsVersion();
  // The lookup repeats only when the object's components version changes, and a missing filter is
  // cached as null too. The stored version starts at the largest value, which forces the first
  // lookup.
  if (version != m_FilterVersion) {
    m_Filter = GetGameObject()->GetComponent<MeshFilter>();
    m_FilterVersion = version;
  }
  return m_Filter;
}

Mesh* MeshRenderer::GetMesh() const {
  MeshFilter* f = Filter();
  return f ? f->GetMesh().get() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
  Mesh* m = GetMesh();
  Bounds local = m ? m->LocalBounds() : Bounds();
  const Transform& t = GetTransform();
  // Local bounds are part of the key because a mesh can change its bounds while its address stays
  // the same. Without a mesh, default bounds are transformed instead.
  if (m_BoundsKey.transform != t.WorldVersion() || m_BoundsKey.mesh != m ||
      m_BoundsKey.local.center != local.center || m_BoundsKey.local.extents != local.extents) {
    m_WorldBounds = local.Transformed(t.LocalToWorldMatrix());
    m_BoundsKey = {t.WorldVersion(), m, local};
  }
  return m_WorldBounds;
}

void MeshRenderer::Deserialize(const nlohmann::json& data) {
  Renderer::Deserialize(data);
  if (data.contains("mesh")) {
    auto* f = GetGameObject()->GetComponent<MeshFilter>();
    // Content may give a mesh without listing a MeshFilter, so one is added to hold it.
    if (!f) f = GetGameObject()->AddComponent<MeshFilter>();
    f->SetMesh(Mesh::FromContent(data["mesh"]));
  }
}

}  // namespace engine
