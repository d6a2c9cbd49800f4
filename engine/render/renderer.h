#pragma once
// What makes an object visible: renderers with their materials, sorting order and world bounds.
// Cameras cull them each frame (headless too) and tell the object when it starts or stops being seen.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer;

/// Implement beside a renderer on the same object to hear when any camera starts or stops seeing it.
class VisibilityReceiver {
 public:
  virtual ~VisibilityReceiver() = default;
  virtual void OnBecameVisible() {}
  virtual void OnBecameInvisible() {}
};

class Renderer : public Component {
 public:
  /// The first shared material (nullptr when there is none).
  std::shared_ptr<Material> SharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return m_Materials; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  /// The renderer's own copies: the first call clones the shared materials, so edits touch only it.
  std::shared_ptr<Material> GetMaterial();
  const std::vector<std::shared_ptr<Material>>& Materials();

  int SortingOrder() const { return m_SortingOrder; }
  void SetSortingOrder(int order) { m_SortingOrder = order; }
  bool CastShadows() const { return m_CastShadows; }
  void SetCastShadows(bool v) { m_CastShadows = v; }

  /// Seen by at least one camera in the last culling pass.
  bool IsVisible() const { return m_Visible; }
  virtual Bounds WorldBounds() const = 0;
  /// This renderer as a mesh renderer, or null (a type test for hot paths, without dynamic_cast).
  virtual MeshRenderer* AsMeshRenderer() { return nullptr; }

  void Deserialize(const nlohmann::json& data) override;
  // Join and leave the world's render registry; a subclass that overrides these calls them.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class CullingSystem;
  friend class RenderRegistry;
  int m_RegistrySlot = -1;
  std::vector<std::shared_ptr<Material>> m_Materials;
  bool m_Instanced = false;
  int m_SortingOrder = 0;
  bool m_CastShadows = true;
  bool m_Visible = false;
  // Whether a VisibilityReceiver sits beside the renderer, as of the object's components version.
  bool m_Listened = false;
  uint32_t m_ListenedVersion = ~0u;
};

class MeshFilter : public Component {
 public:
  const std::shared_ptr<Mesh>& GetMesh() const { return m_Mesh; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { m_Mesh = std::move(mesh); }
  /// "mesh": a primitive name, a primitive object or an .obj path (see Mesh::FromContent).
  void Deserialize(const nlohmann::json& data) override;

 private:
  std::shared_ptr<Mesh> m_Mesh;
};

class MeshRenderer : public Renderer {
 public:
  /// The mesh of the MeshFilter on the same object, or nullptr.
  Mesh* GetMesh() const;
  /// Cached until the transform, the mesh or its bounds change.
  Bounds WorldBounds() const override;
  MeshRenderer* AsMeshRenderer() override { return this; }
  /// Also accepts "mesh" so that one component can stand for both in content.
  void Deserialize(const nlohmann::json& data) override;

 private:
  MeshFilter* Filter() const;
  mutable MeshFilter* m_Filter = nullptr;
  mutable uint32_t m_FilterVersion = ~0u;  // the object's components version m_Filter was found at
  struct BoundsKey {
    uint64_t transform = 0;
    const Mesh* mesh = nullptr;
    Bounds local;
  };
  mutable BoundsKey m_BoundsKey;
  mutable Bounds m_WorldBounds;
};

}  // namespace engine
