#pragma once
// A triangle mesh. Not convex, it is static-only (ground, ramps); convex, it becomes the convex hull
// of its vertices and may move with a rigid body.
#include "engine/physics/collider.h"
#include "engine/physics/collision_mesh.h"

namespace engine {

class MeshCollider : public Collider {
 public:
  bool Convex() const { return m_Convex; }
  void SetConvex(bool convex);
  const CollisionMesh& Mesh() const { return m_Mesh; }
  void SetMesh(CollisionMesh mesh);

  /// Keys: those of Collider and CollisionMesh::FromJson, plus "convex".
  void Deserialize(const nlohmann::json& data) override;
  detail::ShapeBuild BuildShape(const Vector3& scale) const override;
  bool IsConvex() const override { return m_Convex; }

 private:
  bool m_Convex = false;
  CollisionMesh m_Mesh;
};

}  // namespace engine
