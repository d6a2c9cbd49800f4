// The three collider kinds: shapes and content keys.
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/native_object.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/object_loader.h"

namespace engine {

namespace detail {
// Defined here because the header only forward-declares the Bullet types, and a unique_ptr needs
// the complete type to delete what it holds.
ShapeBuild::ShapeBuild() = default;
ShapeBuild::ShapeBuild(ShapeBuild&&) noexcept = default;
ShapeBuild& ShapeBuild::operator=(ShapeBuild&&) noexcept = default;
ShapeBuild::~ShapeBuild() = default;
}  // namespace detail

namespace {
// Smallest half extent or radius a shape may get, so a size or scale of zero still yields a solid
// shape.
constexpr float kMinExtent = 1e-3f;
// Bullet keeps a collision margin; small shapes need a smaller one to keep their size.
constexpr float kDefaultMargin = 0.04f;
}  // namespace

// ---------------------------------------------------------------- box

void BoxCollider::SetSize(const Vector3& size) {
  // Setting the same size again returns early and causes no rebuild.
  if (m_Size == size) return;
  m_Size = size;
  ShapeChanged();
}

void BoxCollider::Deserialize(const nlohmann::json& data) {
  m_Size = json::Vec3(data, "size", m_Size);
  Collider::Deserialize(data);
}

// The absolute value keeps a mirrored (negative) scale usable. Size (2, 1, 0) at scale (1, -3, 1)
// gives half extents (1, 1.5, 0.001) and a volume of 0.012.
detail::ShapeBuild BoxCollider::BuildShape(const Vector3& scale) const {
  Vector3 h = glm::abs(m_Size * scale) * 0.5f;
  h = glm::max(h, Vector3(kMinExtent));
  detail::ShapeBuild b;
  auto box = std::make_unique<btBoxShape>(detail::ToBt(h));
  // A smallest half extent of 0.1 gives a margin of 0.02; from 0.2 upwards the default 0.04
  // applies.
  box->setMargin(std::min(kDefaultMargin, 0.2f * std::min({h.x, h.y, h.z})));
  b.shape = std::move(box);
  b.volume = 8.0f * h.x * h.y * h.z;
  return b;
}

// ---------------------------------------------------------------- sphere

void SphereCollider::SetRadius(float radius) {
  if (m_Radius == radius) return;
  m_Radius = radius;
  ShapeChanged();
}

void SphereCollider::Deserialize(const nlohmann::json& data) {
  m_Radius = json::Float(data, "radius", m_Radius);
  Collider::Deserialize(data);
}

detail::ShapeBuild SphereCollider::BuildShape(const Vector3& scale) const {
  Vector3 s = glm::abs(scale);
  // A sphere cannot be stretched, so the largest axis wins: radius 0.5 at scale (1, 2, -3) gives
  // 1.5.
  float r = std::max(kMinExtent, std::fabs(m_Radius) * std::max({s.x, s.y, s.z}));
  detail::ShapeBuild b;
  b.shape = std::make_unique<btSphereShape>(r);
  // The factor is 4/3 of pi.
  b.volume = 4.18879f * r * r * r;
  return b;
}

// ---------------------------------------------------------------- mesh

void MeshCollider::SetConvex(bool convex) {
  if (m_Convex == convex) return;
  m_Convex = convex;
  ShapeChanged();
}

void MeshCollider::SetMesh(CollisionMesh mesh) {
  m_Mesh = std::move(mesh);
  // Validation must come before the rebuild, because BuildShape indexes the vertices without a
  // range check.
  int dropped = m_Mesh.Validate();
  if (dropped > 0)
    Log::Warning("Mesh collider on '{0}': {1} bad triangles dropped.", GetGameObject() ? Name() : std::string("?"),
                 dropped);
  ShapeChanged();
}

void MeshCollider::Deserialize(const nlohmann::json& data) {
  m_Convex = json::Bool(data, "convex", m_Convex);
  // Content with neither key keeps the mesh already set. If FromJson throws, the assignment does
  // not happen and the base keys are not read.
  if (data.contains("mesh") || data.contains("vertices")) {
    // Without this the collider stays empty, which the physics system reports; the loader logs the error.
    m_Mesh = CollisionMesh::FromJson(data);
    int dropped = m_Mesh.Validate();
    if (dropped > 0)
      Log::Warning("Mesh collider on '{0}': {1} bad triangles dropped.", GetGameObject() ? Name() : std::string("?"),
                   dropped);
  }
  Collider::Deserialize(data);
}

detail::ShapeBuild MeshCollider::BuildShape(const Vector3& scale) const {
  detail::ShapeBuild b;
  // A build without a shape is the signal RebuildCollider tests for to skip the collider.
  if (m_Mesh.vertices.empty()) return b;
  // The hull needs only vertices, so a mesh without triangles still works here but not in the
  // branch below.
  if (m_Convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    Vector3 lo(1e30f), hi(-1e30f);
    for (const Vector3& v : m_Mesh.vertices) {
      Vector3 p = v * scale;
      // Passing false puts off the bounds update, which recalcLocalAabb then does once for all
      // points.
      hull->addPoint(detail::ToBt(p), false);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    hull->recalcLocalAabb();
    Vector3 ext = hi - lo;
    // A thinnest extent of 0.1 gives a margin of 0.01; anything from 0.2 up is capped at 0.02.
    hull->setMargin(std::min(0.02f, 0.1f * std::max(kMinExtent, std::min({ext.x, ext.y, ext.z}))));
    // This is the volume of the bounding box, not of the hull; it serves only as a weight for the
    // centre of mass.
    b.volume = std::max(kMinExtent, ext.x) * std::max(kMinExtent, ext.y) * std::max(kMinExtent, ext.z);
    b.shape = std::move(hull);
    return b;
  }
  if (m_Mesh.Empty()) return b;
  // The flags choose 32-bit indices and three-component vertices.
  auto mesh = std::make_unique<btTriangleMesh>(true, false);
  for (size_t i = 0; i + 2 < m_Mesh.triangles.size(); i += 3) {
    mesh->addTriangle(detail::ToBt(m_Mesh.vertices[m_Mesh.triangles[i]] * scale),
                      detail::ToBt(m_Mesh.vertices[m_Mesh.triangles[i + 1]] * scale),
                      detail::ToBt(m_Mesh.vertices[m_Mesh.triangles[i + 2]] * scale), false);
  }
  auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true, true);
  // Without the inner edges a body sliding fast over the mesh bumps on every triangle seam.
  b.edges = std::make_unique<btTriangleInfoMap>();
  btGenerateInternalEdgeInfo(shape.get(), b.edges.get());
  b.shape = std::move(shape);
  // The shape keeps a raw pointer to this mesh, so both must travel in the same build. Moving the
  // unique_ptr leaves the mesh at its address.
  b.mesh = std::move(mesh);
  return b;
}

}  // namespace engine
