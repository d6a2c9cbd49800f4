/*
 * Produces the indexed triangle lists behind mesh colliders and cleans them. FromJson reads
 * vertices and triangles as given, or picks a generator by name and passes it the sizes from
 * content. The generators write shared vertices first and then three indices per triangle.
 * FromJson refuses malformed values but does not compare indices with the vertex count. That is
 * left to Validate, which the caller has to run before the triangles are used to look up vertices.
 */
#include "engine/physics/collision_mesh.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/exceptions.h"
#include "engine/scene/object_loader.h"

namespace engine {

// Copies the good triangles in their order into a new list; vertices are left alone, so a convex
// hull still includes those no triangle uses.
int CollisionMesh::Validate() {
  std::vector<uint32_t> kept;
  kept.reserve(triangles.size());
  int dropped = 0;
  const size_t n = vertices.size();
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // The range test has to precede the cross product, which reads the vertices.
    if (a >= n || b >= n || c >= n) {
      ++dropped;
      continue;
    }
    Vector3 cr = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    // The squared cross product is four times the squared area, so triangles up to an area of
    // about 5e-7 go, including those with a repeated corner.
    if (glm::dot(cr, cr) <= 1e-12f) {
      ++dropped;
      continue;
    }
    kept.insert(kept.end(), {a, b, c});
  }
  // One or two leftover indices count as one dropped triangle: 7 indices give two triangles and at
  // least one drop.
  if (triangles.size() % 3 != 0) ++dropped;
  triangles = std::move(kept);
  return dropped;
}

CollisionMesh CollisionMesh::Grid(float sizeX, float sizeZ, int cellsX, int cellsZ) {
  CollisionMesh m;
  // The lower bound prevents a division by zero below, the upper one limits the grid to 1025 by
  // 1025 vertices.
  cellsX = std::clamp(cellsX, 1, 1024);
  cellsZ = std::clamp(cellsZ, 1, 1024);
  for (int iz = 0; iz <= cellsZ; ++iz)
    for (int ix = 0; ix <= cellsX; ++ix)
      m.vertices.emplace_back(-sizeX * 0.5f + sizeX * static_cast<float>(ix) / static_cast<float>(cellsX), 0.0f,
                              -sizeZ * 0.5f + sizeZ * static_cast<float>(iz) / static_cast<float>(cellsZ));
  // Rows run along x and hold one vertex more than there are cells: with cellsX = 2, at(1, 1) is 1
  // * 3 + 1 = 4.
  auto at = [&](int ix, int iz) { return static_cast<uint32_t>(iz * (cellsX + 1) + ix); };
  for (int iz = 0; iz < cellsZ; ++iz)
    for (int ix = 0; ix < cellsX; ++ix) {
      // Counter-clockwise seen from above.
      m.triangles.insert(m.triangles.end(), {at(ix, iz), at(ix, iz + 1), at(ix + 1, iz + 1)});
      m.triangles.insert(m.triangles.end(), {at(ix, iz), at(ix + 1, iz + 1), at(ix + 1, iz)});
    }
  return m;
}

CollisionMesh CollisionMesh::Box(const Vector3& size) {
  CollisionMesh m;
  Vector3 h = size * 0.5f;
  // Each bit of the index picks the sign on one axis: corner 5 (binary 101) is (+x, -y, +z).
  for (int i = 0; i < 8; ++i)
    m.vertices.emplace_back((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
  const uint32_t faces[] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                            2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  m.triangles.assign(std::begin(faces), std::end(faces));
  return m;
}

CollisionMesh CollisionMesh::Wedge(const Vector3& size) {
  CollisionMesh m;
  float hx = size.x * 0.5f, hz = size.z * 0.5f, y = size.y;
  // Corners 0 to 3 are the base; 4 and 5 are the top edge, straight above 2 and 3.
  m.vertices = {{-hx, 0, -hz}, {hx, 0, -hz}, {-hx, 0, hz}, {hx, 0, hz}, {-hx, y, hz}, {hx, y, hz}};
  const uint32_t faces[] = {0, 2, 3, 0, 3, 1,   // bottom
                            0, 4, 5, 0, 5, 1,   // slope
                            2, 4, 5, 2, 5, 3,   // back wall
                            0, 2, 4, 1, 3, 5};  // sides
  m.triangles.assign(std::begin(faces), std::end(faces));
  return m;
}

CollisionMesh CollisionMesh::Cylinder(float radius, float height, int segments) {
  CollisionMesh m;
  segments = std::clamp(segments, 3, 256);
  float h = height * 0.5f;
  // Each segment adds a bottom and a top vertex, so bottom ones are even and the top one above
  // vertex a is a + 1.
  for (int i = 0; i < segments; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
    m.vertices.emplace_back(radius * std::sin(a), -h, radius * std::cos(a));
    m.vertices.emplace_back(radius * std::sin(a), h, radius * std::cos(a));
  }
  // Taken before the cap centres are added, so it is the index of the first: with 16 segments
  // bottom is 32 and top is 33.
  uint32_t bottom = static_cast<uint32_t>(m.vertices.size());
  m.vertices.emplace_back(0, -h, 0);
  m.vertices.emplace_back(0, h, 0);
  uint32_t top = bottom + 1;
  for (int i = 0; i < segments; ++i) {
    // The modulo closes the ring: with 16 segments the last one joins vertex 30 to vertex 0.
    uint32_t a = static_cast<uint32_t>(2 * i), b = static_cast<uint32_t>(2 * ((i + 1) % segments));
    m.triangles.insert(m.triangles.end(), {a, b, b + 1, a, b + 1, a + 1, bottom, b, a, top, a + 1, b + 1});
  }
  return m;
}

CollisionMesh CollisionMesh::FromJson(const nlohmann::json& data) {
  // Explicit vertices win over "mesh" when both are present.
  if (data.contains("vertices")) {
    CollisionMesh m;
    const auto& v = data["vertices"];
    if (!v.is_array()) throw FormatException("Mesh collider 'vertices' is not an array.");
    // The first element decides the layout for the whole list. An empty array takes the flat
    // branch and gives a mesh without vertices.
    if (!v.empty() && v[0].is_array()) {
      for (const auto& p : v) {
        if (!p.is_array() || p.size() < 3) throw FormatException("Mesh collider vertex is not [x, y, z].");
        m.vertices.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
      }
    } else {
      if (v.size() % 3 != 0) throw FormatException("Mesh collider 'vertices' is not a list of x, y, z.");
      for (size_t i = 0; i + 2 < v.size(); i += 3)
        m.vertices.emplace_back(v[i].get<float>(), v[i + 1].get<float>(), v[i + 2].get<float>());
    }
    // Triangles are optional, since a convex collider needs only the vertices.
    if (data.contains("triangles")) {
      for (const auto& t : data["triangles"]) {
        int index = t.get<int>();
        // Checked while still signed; a cast would turn -1 into 4294967295.
        if (index < 0) throw FormatException("Mesh collider triangle index is negative.");
        m.triangles.push_back(static_cast<uint32_t>(index));
      }
    }
    return m;
  }
  std::string kind = json::String(data, "mesh", "box");
  if (kind == "grid" || kind == "plane") {
    Vector2 size = json::Vec2(data, "size", Vector2(10.0f));
    // By default a cell spans at most 50 units, so a side of 120 gets 3 cells.
    Vector2 cells = json::Vec2(data, "cells", Vector2(std::max(1.0f, std::ceil(size.x / 50.0f)),
                                                      std::max(1.0f, std::ceil(size.y / 50.0f))));
    return Grid(size.x, size.y, static_cast<int>(cells.x), static_cast<int>(cells.y));
  }
  if (kind == "box" || kind == "cube") return Box(json::Vec3(data, "size", Vector3(1.0f)));
  if (kind == "wedge" || kind == "ramp") return Wedge(json::Vec3(data, "size", Vector3(1.0f)));
  if (kind == "cylinder")
    return Cylinder(json::Float(data, "radius", 0.5f), json::Float(data, "height", 1.0f), json::Int(data, "segments", 16));
  throw FormatException("Unknown collision mesh '" + kind + "'.");
}

}  // namespace engine
