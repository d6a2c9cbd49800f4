#pragma once
// Triangle meshes for mesh colliders: built-in primitives (a tessellated grid for large ground,
// boxes, ramps, cylinders) or vertices and triangles given in content.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<uint32_t> triangles;  ///< three indices per triangle

  int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
  bool Empty() const { return triangles.size() < 3 || vertices.empty(); }
  /// Drops triangles with an index out of range or no area; returns how many were dropped.
  int Validate();

  /// Flat grid in the xz plane at y = 0, facing +y, centred on the origin. Big ground must be
  /// tessellated: huge triangles make ray tests and contacts unreliable.
  static CollisionMesh Grid(float sizeX, float sizeZ, int cellsX, int cellsZ);
  static CollisionMesh Box(const Vector3& size);
  /// A ramp rising along +z: height 0 at z = -size.z/2, size.y at z = +size.z/2; base at y = 0.
  static CollisionMesh Wedge(const Vector3& size);
  /// Upright cylinder centred on the origin.
  static CollisionMesh Cylinder(float radius, float height, int segments);

  /// From a mesh collider's content: "mesh": "grid"|"box"|"wedge"|"cylinder" with "size",
  /// "cells", "radius", "height", "segments"; or "vertices" ([[x,y,z],...] or flat) with "triangles".
  /// Throws FormatException on malformed data.
  static CollisionMesh FromJson(const nlohmann::json& data);
};

}  // namespace engine
