#pragma once
// Triangle meshes: procedural primitives and a small OBJ reader. Front faces wind clockwise seen
// from outside, so that cross(b - a, c - a) points out of the surface in the game's left-handed frame.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/bounds.h"

namespace engine {

class Mesh {
 public:
  explicit Mesh(std::string name = {});

  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<Vector4> colors;  ///< optional, per vertex
  std::vector<uint32_t> indices;  ///< three per triangle

  const Bounds& LocalBounds() const { return m_Bounds; }
  void RecalculateBounds();
  /// Smooth normals from the triangles (faces that share vertices are averaged).
  void RecalculateNormals();
  /// Turns any triangle whose winding disagrees with its vertex normals around.
  void OrientToNormals();
  /// Call after editing the arrays: recomputes the bounds and refreshes the GPU copy.
  void MarkChanged();
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
  uint64_t Id() const { return m_Id; }
  uint32_t Version() const { return m_Version; }
  /// False (with the reason) when the arrays do not fit together.
  bool Validate(std::string* error = nullptr) const;

  /// A coarser version of a curved primitive, drawn when the primitive is seen small.
  struct Detail {
    float curveError = 0.0f;  ///< how far its flat faces lie from the true curve at most, in mesh units
    std::shared_ptr<Mesh> mesh;
  };
  /// This mesh's own curve error (0 for flat meshes) and its coarser versions, finest first.
  float curveError = 0.0f;
  std::vector<Detail> coarser;
  /// The coarsest version whose curve error is at most `maxError` (mesh units); this mesh when none is.
  const Mesh& ForCurveError(float maxError) const;

  // Primitives, centred on the origin unless told otherwise.
  static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1));
  /// Horizontal, facing +y, tiled into segments.
  static std::shared_ptr<Mesh> Plane(const Vector2& size = Vector2(10), int segmentsX = 1, int segmentsZ = 1);
  /// Upright, facing -z (towards a camera that looks along +z).
  static std::shared_ptr<Mesh> Quad(const Vector2& size = Vector2(1));
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int slices = 24);
  /// A ramp: flat bottom, slope rising from the -z edge (height 0) to the +z edge (full height).
  static std::shared_ptr<Mesh> Wedge(const Vector3& size = Vector3(1));
  /// In the xz plane around +y.
  static std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.15f, int segments = 32, int sides = 12);

  /// Wavefront OBJ (v, vt, vn, f with polygons). Right-handed files are mirrored on x into our frame.
  static std::shared_ptr<Mesh> ParseObj(const std::string& text, const std::string& name, std::string* error);
  static std::shared_ptr<Mesh> LoadObj(const std::string& fullPath, std::string* error);

  /// A mesh from content: a primitive name ("box", "plane", "quad", "sphere", "cylinder", "wedge",
  /// "ramp", "torus"), an object { "primitive": ..., size parameters }, or a content path of an
  /// .obj file. Shared per description. Bad input logs an error and gives a unit box. Spheres,
  /// cylinders and tori come with coarser versions (see `coarser`).
  static std::shared_ptr<Mesh> FromContent(const nlohmann::json& desc);

 private:
  Bounds m_Bounds;
  uint64_t m_Id;
  uint32_t m_Version = 1;
};

}  // namespace engine
