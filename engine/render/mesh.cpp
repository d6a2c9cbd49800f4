/*
 * Builds triangle meshes, either from primitive shapes or from OBJ text, and keeps their bounds,
 * normals and winding in step. The primitive builders fill the vertex arrays and pass through
 * Finish, which turns triangles to agree with their normals and then measures the bounds.
 * FromContent is the entry for content: it picks a builder or LoadObj, caches the result by its
 * description, and gives spheres, cylinders and tori coarser versions. ForCurveError later chooses
 * among those versions by the error allowed.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/content_file.h"
#include "engine/core/log.h"
#include "engine/scene/object_loader.h"

namespace engine {
namespace {
// Atomic, so meshes made on different threads still get different ids; counting starts at 1.
std::atomic<uint64_t> g_NextMeshId{1};
constexpr float kPi = 3.14159265358979f;

// Appends a quad given by its centre, outward normal and half axes; u runs along `halfU`.
void AddFace(Mesh& m, const Vector3& c, const Vector3& n, const Vector3& halfU, const Vector3& halfV) {
  auto base = static_cast<uint32_t>(m.vertices.size());
  // Corners go round the face in the same order as the uvs below, so the triangles 0 1 2 and 0 2 3
  // share the diagonal from uv (0,0) to (1,1).
  const Vector3 p[4] = {c - halfU - halfV, c - halfU + halfV, c + halfU + halfV, c + halfU - halfV};
  const Vector2 t[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    m.vertices.push_back(p[i]);
    m.normals.push_back(n);
    m.uv.push_back(t[i]);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Half axes for a face with outward normal n: v = cross(u, n) keeps the clockwise winding.
void AddFaceN(Mesh& m, const Vector3& c, const Vector3& n, const Vector3& u, float hu, float hv) {
  // For n = (0,0,-1) and u = (1,0,0) the cross product is (0,1,0), so v runs up the face.
  AddFace(m, c, n, u * hu, glm::cross(u, n) * hv);
}

// The normal follows the order of a, b and c. The three vertices are not shared with neighbours,
// so the face is shaded flat.
void AddTriangle(Mesh& m, const Vector3& a, const Vector3& b, const Vector3& c, const Vector2& ta,
                 const Vector2& tb, const Vector2& tc) {
  Vector3 n = math::Normalized(glm::cross(b - a, c - a));
  auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c});
  m.normals.insert(m.normals.end(), {n, n, n});
  m.uv.insert(m.uv.end(), {ta, tb, tc});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

// The normals decide and the winding follows them, so a builder may emit its triangles in either
// order as long as its normals point outward.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
  m->OrientToNormals();
  m->RecalculateBounds();
  return m;
}
}  // namespace

Mesh::Mesh(std::string n) : name(std::move(n)), m_Id(g_NextMeshId++) {}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    m_Bounds = Bounds();
    return;
  }
  // Starting from a real vertex rather than zero keeps the origin out of the bounds of a mesh that
  // lies away from it.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const auto& v : vertices) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  m_Bounds = Bounds::FromMinMax(mn, mx);
}

// Sums the cross products of the triangles around each vertex. They are left unnormalised: their
// length is twice the triangle's area, so large triangles weigh more.
void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle with a bad index is skipped rather than read out of bounds.
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    n = math::Normalized(n);
    // Vertices that no triangle uses, or whose faces cancel out, get an upward normal instead of a
    // zero one.
    if (n == Vector3(0)) n = Vector3(0, 1, 0);
  }
}

// Swaps two corners of a triangle whose cross product points against the sum of its corner
// normals. It needs one normal per vertex, else it does nothing, and the indices must already be
// in range.
void Mesh::OrientToNormals() {
  if (normals.size() != vertices.size()) return;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0.0f) std::swap(indices[i + 1], indices[i + 2]);
  }
}

// To be called after vertices or indices are edited in place: it refreshes the bounds and raises
// the version, by which a holder of older data can tell that it is stale.
void Mesh::MarkChanged() {
  RecalculateBounds();
  ++m_Version;
}

// Stops at the first problem found. Normals, uvs and colours may be missing altogether, but when
// present there must be one per vertex; `error` may be null.
bool Mesh::Validate(std::string* error) const {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  if (!normals.empty() && normals.size() != vertices.size()) return fail("normal count differs from vertex count");
  if (!uv.empty() && uv.size() != vertices.size()) return fail("uv count differs from vertex count");
  if (!colors.empty() && colors.size() != vertices.size()) return fail("colour count differs from vertex count");
  for (uint32_t i : indices)
    if (i >= vertices.size()) return fail("index out of range");
  return true;
}

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
  auto m = std::make_shared<Mesh>("Box");
  Vector3 h = size * 0.5f;
  const Vector3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  // Each face has its own four vertices, as the normals differ at the shared corners. On the four
  // upright faces the u axes are chosen so that v runs up: for +x, cross(Z, X) = Y.
  AddFaceN(*m, {0, h.y, 0}, Y, X, h.x, h.z);
  AddFaceN(*m, {0, -h.y, 0}, -Y, X, h.x, h.z);
  AddFaceN(*m, {h.x, 0, 0}, X, Z, h.z, h.y);
  AddFaceN(*m, {-h.x, 0, 0}, -X, -Z, h.z, h.y);
  AddFaceN(*m, {0, 0, h.z}, Z, -X, h.x, h.y);
  AddFaceN(*m, {0, 0, -h.z}, -Z, X, h.x, h.y);
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Plane(const Vector2& size, int sx, int sz) {
  // At least one segment avoids a division by zero below; the upper limit keeps the grid to 513 x
  // 513 vertices.
  sx = std::max(1, std::min(sx, 512));
  sz = std::max(1, std::min(sz, 512));
  auto m = std::make_shared<Mesh>("Plane");
  for (int j = 0; j <= sz; ++j)
    for (int i = 0; i <= sx; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(sx), v = static_cast<float>(j) / static_cast<float>(sz);
      // `size.y` is the extent along z, and the plane is centred on the origin.
      m->vertices.emplace_back((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y);
      m->normals.emplace_back(0, 1, 0);
      m->uv.emplace_back(u, v);
    }
  // A row has sx + 1 vertices, one more than its segments: with sx = 2, at(1, 1) is 1 * 3 + 1 = 4.
  auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (sx + 1) + i); };
  for (int j = 0; j < sz; ++j)
    for (int i = 0; i < sx; ++i)
      m->indices.insert(m->indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1),
                                           at(i + 1, j)});
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Quad(const Vector2& size) {
  auto m = std::make_shared<Mesh>("Quad");
  // One face, looking towards -z, with u along +x and v along +y.
  AddFaceN(*m, Vector3(0), {0, 0, -1}, {1, 0, 0}, size.x * 0.5f, size.y * 0.5f);
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
  slices = std::max(3, std::min(slices, 256));
  stacks = std::max(2, std::min(stacks, 256));
  auto m = std::make_shared<Mesh>("Sphere");
  for (int j = 0; j <= stacks; ++j) {
    float v = static_cast<float>(j) / static_cast<float>(stacks);
    float phi = v * kPi;  // from the bottom pole up
    // The last column repeats the positions of the first with u = 1 instead of 0; sharing them
    // would squeeze the whole texture backwards into the last slice.
    for (int i = 0; i <= slices; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(slices);
      float th = u * 2.0f * kPi;
      // u = 0 faces +z and u = 0.25 faces +x. The unit normal times the radius is also the
      // position.
      Vector3 n(std::sin(phi) * std::sin(th), -std::cos(phi), std::sin(phi) * std::cos(th));
      m->vertices.push_back(n * radius);
      m->normals.push_back(n);
      m->uv.emplace_back(u, v);
    }
  }
  auto at = [&](int i, int j) { return static_cast<uint32_t>(j * (slices + 1) + i); };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      // All vertices of the bottom row lie on the pole, so this triangle would have no area there;
      // the next line leaves out its twin at the top pole. 24 slices by 16 stacks thus give 24 *
      // 30 = 720 triangles.
      if (j > 0) m->indices.insert(m->indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      if (j < stacks - 1) m->indices.insert(m->indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int slices) {
  slices = std::max(3, std::min(slices, 256));
  auto m = std::make_shared<Mesh>("Cylinder");
  float h = height * 0.5f;
  // Side.
  for (int i = 0; i <= slices; ++i) {
    float u = static_cast<float>(i) / static_cast<float>(slices);
    float th = u * 2.0f * kPi;
    Vector3 n(std::sin(th), 0, std::cos(th));
    // Bottom and top alternate, so column i owns vertices 2i and 2i + 1; the index loop below
    // relies on this.
    m->vertices.push_back(n * radius + Vector3(0, -h, 0));
    m->vertices.push_back(n * radius + Vector3(0, h, 0));
    m->normals.insert(m->normals.end(), {n, n});
    m->uv.emplace_back(u, 0.0f);
    m->uv.emplace_back(u, 1.0f);
  }
  for (int i = 0; i < slices; ++i) {
    auto b = static_cast<uint32_t>(i * 2);
    // This order faces inward, and Finish turns it round to match the outward normals.
    m->indices.insert(m->indices.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
  }
  // Caps.
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? h : -h;
    Vector3 n(0, cap ? 1.0f : -1.0f, 0);
    // The caps get their own rim vertices, because their normals point along the axis and not
    // outward like those of the side.
    auto centre = static_cast<uint32_t>(m->vertices.size());
    m->vertices.emplace_back(0, y, 0);
    m->normals.push_back(n);
    m->uv.emplace_back(0.5f, 0.5f);
    for (int i = 0; i <= slices; ++i) {
      float th = static_cast<float>(i) / static_cast<float>(slices) * 2.0f * kPi;
      m->vertices.emplace_back(std::sin(th) * radius, y, std::cos(th) * radius);
      m->normals.push_back(n);
      m->uv.emplace_back(0.5f + 0.5f * std::sin(th), 0.5f + 0.5f * std::cos(th));
    }
    // A fan around the centre. Both caps use the same order, which suits the top one; Finish
    // reverses the bottom. The repeated last rim point saves wrapping the index.
    for (int i = 0; i < slices; ++i)
      m->indices.insert(m->indices.end(),
                        {centre, centre + 1 + static_cast<uint32_t>(i), centre + 2 + static_cast<uint32_t>(i)});
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Wedge(const Vector3& size) {
  auto m = std::make_shared<Mesh>("Wedge");
  Vector3 h = size * 0.5f;
  // Corners: bottom at y = -h.y, the slope rises towards +z.
  Vector3 b0(-h.x, -h.y, -h.z), b1(h.x, -h.y, -h.z), b2(h.x, -h.y, h.z), b3(-h.x, -h.y, h.z);
  // Just the +z edge has upper corners; they stand above b2 and b3.
  Vector3 t2(h.x, h.y, h.z), t3(-h.x, h.y, h.z);
  // Splits a quad along the diagonal from a to c; corners are given in order round the face.
  auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    AddTriangle(*m, a, b, c, {0, 0}, {0, 1}, {1, 1});
    AddTriangle(*m, a, c, d, {0, 0}, {1, 1}, {1, 0});
  };
  quad(b0, t3, t2, b1);  // slope
  quad(b0, b1, b2, b3);  // bottom
  quad(b2, t2, t3, b3);  // back
  AddTriangle(*m, b1, t2, b2, {0, 0}, {1, 1}, {1, 0});  // right side
  AddTriangle(*m, b0, b3, t3, {1, 0}, {0, 0}, {0, 1});  // left side
  // AddTriangle took the normal from the given order; point each face away from the centre.
  Vector3 centre(0, -h.y * 0.33f, h.z * 0.33f);
  // The wedge is convex and `centre` lies inside it, so an outward normal has a positive dot
  // product with the way from there to a corner. With positive sizes the orders above already
  // point outward; one negative component mirrors the body and makes the normals need turning. The
  // indices are left to Finish.
  for (size_t i = 0; i < m->indices.size(); i += 3) {
    Vector3 a = m->vertices[m->indices[i]];
    Vector3 n = m->normals[m->indices[i]];
    if (glm::dot(n, a - centre) < 0)
      for (int k = 0; k < 3; ++k) m->normals[m->indices[i + static_cast<size_t>(k)]] = -n;
  }
  return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Torus(float radius, float tube, int segments, int sides) {
  segments = std::max(3, std::min(segments, 256));
  sides = std::max(3, std::min(sides, 256));
  auto m = std::make_shared<Mesh>("Torus");
  for (int i = 0; i <= segments; ++i) {
    float u = static_cast<float>(i) / static_cast<float>(segments);
    float th = u * 2.0f * kPi;
    Vector3 ring(std::sin(th), 0, std::cos(th));
    for (int j = 0; j <= sides; ++j) {
      float v = static_cast<float>(j) / static_cast<float>(sides);
      float ph = v * 2.0f * kPi;
      // The normal turns from the ring's outward direction at v = 0 to straight up at v = 0.25.
      // With radius 0.5 and tube 0.15, v = 0 lies 0.65 from the axis and v = 0.5 lies 0.35 from
      // it.
      Vector3 n = ring * std::cos(ph) + Vector3(0, std::sin(ph), 0);
      m->vertices.push_back(ring * radius + n * tube);
      m->normals.push_back(n);
      m->uv.emplace_back(u, v);
    }
  }
  // Vertices are stored ring by ring, sides + 1 to a ring; both seams are doubled so that u and v
  // can reach 1.
  auto at = [&](int i, int j) { return static_cast<uint32_t>(i * (sides + 1) + j); };
  for (int i = 0; i < segments; ++i)
    for (int j = 0; j < sides; ++j)
      m->indices.insert(m->indices.end(),
                        {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
  return Finish(m);
}

// Reads positions, uvs, normals and faces and skips lines with other tags. Handedness changes by
// mirroring x in positions and normals. On failure it returns null, with the line number in
// `error` if given.
std::shared_ptr<Mesh> Mesh::ParseObj(const std::string& text, const std::string& name, std::string* error) {
  std::vector<Vector3> pos, nor;
  std::vector<Vector2> tex;
  auto m = std::make_shared<Mesh>(name);
  // One vertex per distinct position, uv and normal triple: a cube corner used with three
  // different normals becomes three vertices, while equal corners share one.
  std::map<std::tuple<int, int, int>, uint32_t> unique;
  bool anyNormal = false;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) -> std::shared_ptr<Mesh> {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return nullptr;
  };
  // OBJ indices are 1-based; negative ones count back from the end.
  auto resolve = [](int idx, size_t count) -> int {
    // With 8 entries read so far, 8 and -1 both give 7. An index of 0 gives -1, which the range
    // check refuses for positions.
    if (idx > 0) return idx - 1;
    if (idx < 0) return static_cast<int>(count) + idx;
    return -1;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the carriage return of a Windows line ending in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::string tag;
    if (!(ls >> tag) || tag[0] == '#') continue;
    if (tag == "v") {
      Vector3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("bad vertex");
      pos.emplace_back(-p.x, p.y, p.z);
    } else if (tag == "vt") {
      Vector2 t;
      if (!(ls >> t.x >> t.y)) return fail("bad texture coordinate");
      tex.push_back(t);
    } else if (tag == "vn") {
      Vector3 n;
      if (!(ls >> n.x >> n.y >> n.z)) return fail("bad normal");
      nor.emplace_back(-n.x, n.y, n.z);
    } else if (tag == "f") {
      std::vector<uint32_t> poly;
      std::string corner;
      while (ls >> corner) {
        int vi = 0, ti = 0, ni = 0;
        size_t s1 = corner.find('/');
        try {
          // Takes "3", "3/4", "3//5" and "3/4/5"; a part that is left out stays 0, which below
          // means absent.
          vi = std::stoi(corner.substr(0, s1));
          if (s1 != std::string::npos) {
            size_t s2 = corner.find('/', s1 + 1);
            std::string t = corner.substr(s1 + 1, s2 == std::string::npos ? std::string::npos : s2 - s1 - 1);
            if (!t.empty()) ti = std::stoi(t);
            if (s2 != std::string::npos && s2 + 1 < corner.size()) ni = std::stoi(corner.substr(s2 + 1));
          }
        } catch (const std::exception&) {
          return fail("bad face corner '" + corner + "'");
        }
        int v = resolve(vi, pos.size()), t = resolve(ti, tex.size()), n = resolve(ni, nor.size());
        // Checked against what has been read so far, so a face can not name a position that comes
        // later in the text.
        if (v < 0 || v >= static_cast<int>(pos.size())) return fail("vertex index out of range");
        if (ti != 0 && (t < 0 || t >= static_cast<int>(tex.size()))) return fail("texture index out of range");
        if (ni != 0 && (n < 0 || n >= static_cast<int>(nor.size()))) return fail("normal index out of range");
        auto key = std::make_tuple(v, ti ? t : -1, ni ? n : -1);
        auto it = unique.find(key);
        if (it == unique.end()) {
          auto idx = static_cast<uint32_t>(m->vertices.size());
          m->vertices.push_back(pos[static_cast<size_t>(v)]);
          m->uv.push_back(ti ? tex[static_cast<size_t>(t)] : Vector2(0));
          m->normals.push_back(ni ? nor[static_cast<size_t>(n)] : Vector3(0));
          anyNormal = anyNormal || ni != 0;
          it = unique.emplace(key, idx).first;
        }
        poly.push_back(it->second);
      }
      // Larger polygons are cut into a fan from their first corner: corners 0 1 2 3 become 0 2 1
      // and 0 3 2.
      if (poly.size() < 3) return fail("face with fewer than 3 corners");
      // The mirror on x turns the file's outward cross products inward: reverse each fan triangle.
      for (size_t k = 1; k + 1 < poly.size(); ++k) m->indices.insert(m->indices.end(), {poly[0], poly[k + 1], poly[k]});
    }
  }
  if (m->indices.empty()) return fail("no faces");
  if (!anyNormal) {
    // No normals in the file: shade flat, each triangle with its own corners.
    auto flat = std::make_shared<Mesh>(name);
    for (size_t i = 0; i + 2 < m->indices.size(); i += 3) {
      const uint32_t c[3] = {m->indices[i], m->indices[i + 1], m->indices[i + 2]};
      // Taken after the reversal above, so the normal points to the side that the file's own
      // winding calls outward.
      Vector3 n = math::Normalized(glm::cross(m->vertices[c[1]] - m->vertices[c[0]], m->vertices[c[2]] - m->vertices[c[0]]));
      for (uint32_t k : c) {
        flat->indices.push_back(static_cast<uint32_t>(flat->vertices.size()));
        flat->vertices.push_back(m->vertices[k]);
        flat->uv.push_back(m->uv[k]);
        flat->normals.push_back(n);
      }
    }
    m = flat;
  }
  // OrientToNormals is not run here: the winding comes from the file, not from its normals.
  m->RecalculateBounds();
  return m;
}

// The full path also becomes the mesh's name.
std::shared_ptr<Mesh> Mesh::LoadObj(const std::string& fullPath, std::string* error) {
  std::string bytes;
  if (!ContentFile::Read(fullPath, bytes, error)) return nullptr;
  return ParseObj(bytes, fullPath, error);
}

// Relies on `coarser` running from fine to coarse, as AddCoarser fills it: the last entry within
// the limit wins, and the mesh itself is the answer when none is. The reference lives no longer
// than this mesh.
const Mesh& Mesh::ForCurveError(float maxError) const {
  const Mesh* best = this;
  for (const Detail& d : coarser)
    if (d.curveError <= maxError) best = d.mesh.get();
  return *best;
}

namespace {

// How far the chords of a circle of `radius` cut into `steps` lie from it at most. A surface curved
// both ways (sphere, torus) adds the two: the middle of a face lies that far in at most.
float ChordError(float radius, int steps) {
  // The middle of a chord lies at radius * cos(pi / steps) from the centre. A radius of 0.5 in 8
  // steps gives 0.5 * (1 - 0.924), about 0.038.
  return std::fabs(radius) * (1.0f - std::cos(kPi / static_cast<float>(std::max(steps, 3))));
}

// The same primitive at a half and a third of its steps around each curve (never below `least`).
template <typename Make>
void AddCoarser(Mesh& m, Make make) {
  // For a divisor of 1 the callback returns just the error and a null mesh, as `m` is already that
  // mesh.
  m.curveError = make(1).first;
  for (int div : {2, 3}) {
    // A version is kept if it has fewer triangles than the one before it. A cylinder of 8 slices
    // stays at 8 for both divisors, so it gets none.
    auto [error, mesh] = make(div);
    if (mesh && mesh->TriangleCount() < m.TriangleCount() &&
        (m.coarser.empty() || mesh->TriangleCount() < m.coarser.back().mesh->TriangleCount()))
      m.coarser.push_back(Mesh::Detail{error, mesh});
  }
}

// The inner minimum stops a mesh that starts below `least` from growing: 6 steps halved with least
// 8 stay 6, while 24 cut to a third become 8.
int Fewer(int steps, int div, int least) { return std::max(std::min(steps, least), steps / div); }

}  // namespace

std::shared_ptr<Mesh> Mesh::FromContent(const nlohmann::json& desc) {
  // Main thread only, like every render cache: content is loaded and drawn there.
  static std::map<std::string, std::shared_ptr<Mesh>> cache;
  // The whole description is the key, so a sphere with another slice count is another entry. The
  // JSON library sorts object keys, so their order in the content does not matter.
  std::string key = desc.dump();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<Mesh> m;
  std::string kind;
  // Stays empty for a plain string, so "sphere" takes every default below.
  nlohmann::json p = nlohmann::json::object();
  if (desc.is_string()) kind = desc.get<std::string>();
  else if (desc.is_object()) {
    kind = json::String(desc, "primitive");
    p = desc;
  }
  auto ends = [&](const char* ext) {
    std::string e(ext);
    return kind.size() > e.size() && kind.compare(kind.size() - e.size(), e.size(), e) == 0;
  };
  if (kind == "box" || kind == "cube") m = Box(json::Vec3(p, "size", Vector3(1)));
  else if (kind == "plane")
    m = Plane(json::Vec2(p, "size", Vector2(10)), json::Int(p, "segmentsX", 1), json::Int(p, "segmentsZ", 1));
  else if (kind == "quad") m = Quad(json::Vec2(p, "size", Vector2(1)));
  else if (kind == "sphere") m = Sphere(json::Float(p, "radius", 0.5f), json::Int(p, "slices", 24), json::Int(p, "stacks", 16));
  else if (kind == "cylinder")
    m = Cylinder(json::Float(p, "radius", 0.5f), json::Float(p, "height", 2.0f), json::Int(p, "slices", 24));
  else if (kind == "wedge" || kind == "ramp") m = Wedge(json::Vec3(p, "size", Vector3(1)));
  else if (kind == "torus")
    m = Torus(json::Float(p, "radius", 0.5f), json::Float(p, "tube", 0.15f), json::Int(p, "segments", 32),
              json::Int(p, "sides", 12));
  else if (ends(".obj")) {
    std::string error;
    m = LoadObj(ObjectLoader::ResolvePath(kind), &error);
    if (!m) Log::Error("Can not load mesh '{0}': {1}", kind, error);
  } else {
    Log::Error("Unknown mesh '{0}'.", key);
  }
  // A unit box stands in for an unknown or unreadable mesh. It is cached like the rest, so the
  // error is logged once per description.
  if (!m) m = Box(Vector3(1));
  if (kind == "sphere") {
    const float r = json::Float(p, "radius", 0.5f);
    // The same limits as in Sphere, so the errors are worked out for the steps really built.
    const int slices = std::clamp(json::Int(p, "slices", 24), 3, 256), stacks = std::clamp(json::Int(p, "stacks", 16), 2, 256);
    AddCoarser(*m, [&](int div) {
      const int sl = Fewer(slices, div, 8), st = Fewer(stacks, div, 4);
      // Stacks span half a circle, hence st * 2. The default sphere has an error of about 0.007,
      // then 0.027 with 12 x 8 steps and 0.063 with 8 x 5, so a limit of 0.03 picks the 12 x 8
      // one.
      return std::pair{ChordError(r, sl) + ChordError(r, st * 2), div == 1 ? nullptr : Sphere(r, sl, st)};
    });
  } else if (kind == "cylinder") {
    const float r = json::Float(p, "radius", 0.5f), h = json::Float(p, "height", 2.0f);
    const int slices = std::clamp(json::Int(p, "slices", 24), 3, 256);
    AddCoarser(*m, [&](int div) {
      const int sl = Fewer(slices, div, 8);
      // The height adds no error, since the side is straight along the axis.
      return std::pair{ChordError(r, sl), div == 1 ? nullptr : Cylinder(r, h, sl)};
    });
  } else if (kind == "torus") {
    const float r = json::Float(p, "radius", 0.5f), t = json::Float(p, "tube", 0.15f);
    const int segments = std::clamp(json::Int(p, "segments", 32), 3, 256), sides = std::clamp(json::Int(p, "sides", 12), 3, 256);
    AddCoarser(*m, [&](int div) {
      const int se = Fewer(segments, div, 8), si = Fewer(sides, div, 6);
      // The ring's error is largest on its outer edge, at radius plus tube. The default 32 x 12
      // torus goes to 16 x 6 and then 10 x 6, that is from 768 to 192 and 120 triangles.
      return std::pair{ChordError(std::fabs(r) + std::fabs(t), se) + ChordError(t, si),
                       div == 1 ? nullptr : Torus(r, t, se, si)};
    });
  }
  // Stored after the coarser versions are added, so a later hit returns them too.
  cache[key] = m;
  return m;
}

}  // namespace engine
