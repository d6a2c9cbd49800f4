#include <gtest/gtest.h>
#include <algorithm>
#include <array>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/bounds.h"
#include "engine/render/gl/ui_painter.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"

using namespace engine;

namespace {

// Front faces wind clockwise seen from outside: cross(b - a, c - a) must agree with the normals and,
// for closed convex shapes, point away from the middle.
void ExpectOutwardWinding(const Mesh& m, bool convex) {
  std::string why;
  ASSERT_TRUE(m.Validate(&why)) << why;
  // The mean of the corners lies strictly inside a convex solid.
  Vector3 centre(0.0f);
  for (const auto& v : m.vertices) centre += v;
  centre /= static_cast<float>(std::max<size_t>(1, m.vertices.size()));
  int wrong = 0, inward = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vector3 &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    Vector3 face = glm::cross(b - a, c - a);
    if (glm::length(face) < 1e-9f) continue;
    Vector3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
    if (glm::dot(face, n) <= 0) ++wrong;
    if (convex && glm::dot(face, (a + b + c) / 3.0f - centre) <= 0) ++inward;
  }
  EXPECT_EQ(wrong, 0) << m.name << ": triangles against their normals";
  EXPECT_EQ(inward, 0) << m.name << ": triangles facing inwards";
}

TEST(Mesh, PrimitivesFaceOutwards) {
  ExpectOutwardWinding(*Mesh::Box({2, 1, 3}), true);
  ExpectOutwardWinding(*Mesh::Sphere(1.5f, 16, 12), true);
  ExpectOutwardWinding(*Mesh::Cylinder(0.5f, 2, 12), true);
  ExpectOutwardWinding(*Mesh::Wedge({2, 1, 4}), true);
  ExpectOutwardWinding(*Mesh::Torus(1, 0.25f, 16, 8), false);
  ExpectOutwardWinding(*Mesh::Plane({4, 4}, 3, 2), false);
  ExpectOutwardWinding(*Mesh::Quad({1, 1}), false);
}

TEST(Mesh, PrimitiveFacesPointWhereTheirCamerasLook) {
  // A plane is seen from above, a quad from a camera looking along +z.
  auto plane = Mesh::Plane({1, 1});
  Vector3 a = plane->vertices[plane->indices[0]], b = plane->vertices[plane->indices[1]], c = plane->vertices[plane->indices[2]];
  EXPECT_GT(glm::cross(b - a, c - a).y, 0);
  auto quad = Mesh::Quad({1, 1});
  a = quad->vertices[quad->indices[0]], b = quad->vertices[quad->indices[1]], c = quad->vertices[quad->indices[2]];
  EXPECT_LT(glm::cross(b - a, c - a).z, 0);
  // The ramp rises towards +z.
  auto wedge = Mesh::Wedge({1, 1, 1});
  float highestZ = -1;
  for (const auto& v : wedge->vertices)
    if (v.y > 0.49f) highestZ = std::max(highestZ, v.z);
  EXPECT_FLOAT_EQ(highestZ, 0.5f);
}

TEST(Mesh, ObjFacesPolygonsAndMirroring) {
  std::string error;
  // A unit square in a right-handed file, counter-clockwise seen from +y, with a negative index.
  auto m = Mesh::ParseObj(
      "# square\nv 0 0 0\nv 0 0 -1\nv 1 0 -1\nv 1 0 0\nvt 0 0\nvt 1 1\nvn 0 1 0\nf 1/1/1 4/2/1 3/2/1 -3/1/1\n", "sq",
      &error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->TriangleCount(), 2);
  EXPECT_FLOAT_EQ(m->LocalBounds().Min().x, -1.0f) << "x is mirrored into the left-handed frame";
  ExpectOutwardWinding(*m, false);
  Vector3 a = m->vertices[m->indices[0]], b = m->vertices[m->indices[1]], c = m->vertices[m->indices[2]];
  EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "still faces up after the mirror";

  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3: vertex index out of range"},
      {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2\n", "line 4: face with fewer than 3 corners"},
      {"v 0 0\n", "line 1: bad vertex"},
      {"v 0 0 0\nf 1/x 1 1\n", "line 2: bad face corner '1/x'"},
      {"v 0 0 0\n", "line 1: no faces"},
  };
  for (const auto& c2 : bad) {
    error.clear();
    EXPECT_EQ(Mesh::ParseObj(c2.text, "bad", &error), nullptr);
    EXPECT_EQ(error.substr(0, std::string(c2.message).size()), c2.message);
  }
}

TEST(Mesh, ObjWithoutNormalsIsShadedFlatAndOutwards) {
  std::string error;
  auto cone = Mesh::LoadObj(std::string(QUELLAR_TEST_DATA_DIR) + "/../../../content/Assets/GameMain/Meshes/Demo/TrafficCone.obj", &error);
  ASSERT_TRUE(cone) << error;
  ExpectOutwardWinding(*cone, false);  // a cone on a wider plate is not convex
  // Its tip faces up and out.
  for (size_t i = 0; i < cone->indices.size(); i += 3) {
    if (cone->vertices[cone->indices[i]].y > 0.99f) {
      EXPECT_GT(cone->normals[cone->indices[i]].y, 0.2f);
    }
  }
  EXPECT_EQ(cone->vertices.size(), cone->indices.size()) << "flat shading keeps no shared corners";
}

TEST(Bounds, TransformedBoxHoldsTheTurnedCorners) {
  Bounds b(Vector3(0), Vector3(2, 2, 2));
  Matrix4 m = glm::translate(Matrix4(1), Vector3(10, 0, 0)) * glm::rotate(Matrix4(1), 0.785398f, Vector3(0, 1, 0));
  Bounds t = b.Transformed(m);
  EXPECT_NEAR(t.center.x, 10, 1e-5f);
  EXPECT_NEAR(t.extents.x, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(t.extents.y, 1, 1e-5f);
}

// Culling decides when props wake, so a box must come out of the transform with the very values
// of the plain matrix-vector form, whatever the placement.
TEST(Bounds, TransformedBoxIsTheMatrixFormToTheBit) {
  struct Case {
    Vector3 center, size, t, axis;
    float radians;
    Vector3 scale;
  };
  const Case cases[] = {
      {{0, 0, 0}, {2, 2, 2}, {10, 0, 0}, {0, 1, 0}, 0.785398f, {1, 1, 1}},
      {{0.3f, -1.7f, 2.2f}, {1, 0.5f, 3}, {-4.5f, 1e3f, 7.25f}, {1, 2, 3}, 2.1f, {0.5f, 2, -1}},
      {{-0.0f, 0, 0}, {0, 0, 0}, {0, -0.0f, 1e5f}, {0, 0, 1}, -0.3f, {3, 3, 3}},
      {{1e4f, 1e-3f, -5}, {0.01f, 100, 7}, {0.1f, 0.2f, 0.3f}, {1, 1, 0}, 3.0f, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    Bounds b(c.center, c.size);
    Matrix4 m = glm::scale(glm::rotate(glm::translate(Matrix4(1), c.t), c.radians, c.axis), c.scale);
    Vector3 center = Vector3(m * Vector4(b.center, 1.0f)), extents(0.0f);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) extents[row] += std::fabs(m[col][row]) * b.extents[col];
    Bounds t = b.Transformed(m);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.center[i], center[i]) << i;
      EXPECT_EQ(t.extents[i], extents[i]) << i;
    }
  }
}

// Shoelace area of the fan polygon of a radial fill.
float Area(const std::vector<Vector2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vector2 &u = p[i], &v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5f;
}

TEST(RadialFill, SweptAreaAndDirection) {
  using M = Image::FillMethod;
  struct Case {
    const char* what;
    M method;
    int origin;
    float amount;
    bool clockwise;
    float area;
  } cases[] = {
      {"360 empty", M::Radial360, 0, 0.0f, true, 0.0f},
      {"360 an eighth", M::Radial360, 0, 0.125f, true, 0.125f},
      {"360 a quarter", M::Radial360, 2, 0.25f, false, 0.25f},
      {"360 half", M::Radial360, 1, 0.5f, true, 0.5f},
      {"360 full", M::Radial360, 3, 1.0f, true, 1.0f},
      {"180 half", M::Radial180, 0, 0.5f, true, 0.5f},
      {"180 full", M::Radial180, 2, 1.0f, false, 1.0f},
      {"90 half", M::Radial90, 0, 0.5f, true, 0.5f},
      {"90 full", M::Radial90, 3, 1.0f, true, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto poly = RadialFillPolygon(static_cast<int>(c.method), c.origin, c.amount, c.clockwise);
    EXPECT_NEAR(poly.empty() ? 0.0f : Area(poly), c.area, 1e-4f);
  }
  // From the bottom, clockwise on screen (y up) turns towards the left side first.
  auto quarter = RadialFillPolygon(static_cast<int>(M::Radial360), 0, 0.25f, true);
  for (const auto& p : quarter) {
    EXPECT_LE(p.x, 0.5f + 1e-5f);
    EXPECT_LE(p.y, 0.5f + 1e-5f);
  }
  auto ccw = RadialFillPolygon(static_cast<int>(M::Radial360), 0, 0.25f, false);
  for (const auto& p : ccw) EXPECT_GE(p.x, 0.5f - 1e-5f);
}

// Sprites drawn from vertex colours must be plain linear ramps along one side; anything else
// (a bump, a column that differs, a short steep ramp whose end texels the filter clamps) stays textured.
TEST(UiPainter, FindsOnlyPlainGradients) {
  using Pixel = std::function<std::array<int, 4>(int x, int y)>;
  struct Case {
    const char* what;
    int w, h;
    Pixel pixel;
    int axis;           // expected, -1 for none
    float at0a, at1a;   // expected alpha at uv 0 and 1 along the axis
  };
  auto fade = [](int, int y) { return std::array<int, 4>{0, 0, 0, static_cast<int>(std::lround(0.55 * 255 * (y + 0.5) / 64))}; };
  const Case cases[] = {
      {"vertical fade, as the shades", 8, 64, fade, 1, 0.0f, 0.55f},
      {"horizontal ramp", 64, 4, [](int x, int) { return std::array<int, 4>{255, 255, 255, 2 * x + 1}; }, 0,
       0.0f, 128.0f / 255.0f},
      {"one solid colour", 4, 4, [](int, int) { return std::array<int, 4>{10, 20, 30, 200}; }, 1, 200.0f / 255, 200.0f / 255},
      {"a bump in the ramp", 8, 64,
       [&](int x, int y) { auto p = fade(x, y); if (y == 30) p[3] += 9; return p; }, -1, 0, 0},
      {"one column differs", 8, 64,
       [&](int x, int y) { auto p = fade(x, y); if (x == 3) p[0] = 40; return p; }, -1, 0, 0},
      {"short steep ramp", 1, 4, [](int, int y) { return std::array<int, 4>{0, 0, 0, 85 * y}; }, -1, 0, 0},
      {"a circle", 16, 16,
       [](int x, int y) { return std::array<int, 4>{255, 255, 255, (x - 8) * (x - 8) + (y - 8) * (y - 8) < 36 ? 255 : 0}; },
       -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> rgba;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        for (int v : c.pixel(x, y)) rgba.push_back(static_cast<uint8_t>(std::clamp(v, 0, 255)));
    SpriteGradient g = FindSpriteGradient(rgba, c.w, c.h);
    EXPECT_EQ(g.axis, c.axis);
    if (c.axis < 0 || g.axis != c.axis) continue;
    EXPECT_NEAR(g.at0.a, c.at0a, 1.0f / 255);
    EXPECT_NEAR(g.at1.a, c.at1a, 1.0f / 255);
  }
  EXPECT_EQ(FindSpriteGradient({1, 2, 3}, 4, 4).axis, -1);  // fewer bytes than the size says
  EXPECT_EQ(FindSpriteGradient({}, 0, 0).axis, -1);
}

// Nearest sampling is only right where each pixel centre falls on a texel centre.
TEST(UiPainter, OneTexelPerPixelOnlyWhenAligned) {
  auto quad = [](Vector2 p0, Vector2 p1, Vector2 t0, Vector2 t1) {
    const Vector2 pos[4] = {{p0.x, p0.y}, {p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}};
    const Vector2 uv[4] = {{t0.x, t0.y}, {t0.x, t1.y}, {t1.x, t1.y}, {t1.x, t0.y}};
    std::vector<GpuVertex> v;
    for (int i : {0, 1, 2, 0, 2, 3}) {
      GpuVertex g;
      g.position = Vector3(pos[i], 0.0f);
      g.uv = uv[i];
      v.push_back(g);
    }
    return v;
  };
  auto rotate = [](std::vector<GpuVertex> v, Vector2 centre) {  // a quarter turn
    for (GpuVertex& g : v) {
      Vector2 d = Vector2(g.position) - centre;
      g.position = Vector3(centre.x - d.y, centre.y + d.x, 0.0f);
    }
    return v;
  };
  struct Case {
    const char* what;
    std::vector<GpuVertex> v;
    float scale;
    Vector2 offset;
    bool exact;
  };
  const Case cases[] = {
      {"64 px sprite on 64 px", quad({10, 20}, {74, 84}, {0, 0}, {1, 1}), 1.0f, {0, 0}, true},
      {"half-scale canvas, twice the units", quad({10, 20}, {138, 148}, {0, 0}, {1, 1}), 0.5f, {0, 0}, true},
      {"mirrored (a half turn)", quad({74, 84}, {10, 20}, {0, 0}, {1, 1}), 1.0f, {0, 0}, true},
      {"part of the sprite, on whole texels", quad({0, 0}, {32, 64}, {0.5f, 0}, {1, 1}), 1.0f, {3, 7}, true},
      {"half a pixel off", quad({10.5f, 20}, {74.5f, 84}, {0, 0}, {1, 1}), 1.0f, {0, 0}, false},
      {"canvas offset by half a pixel", quad({10, 20}, {74, 84}, {0, 0}, {1, 1}), 1.0f, {0.5f, 0}, false},
      {"stretched", quad({10, 20}, {138, 84}, {0, 0}, {1, 1}), 1.0f, {0, 0}, false},
      {"slightly scaled canvas", quad({10, 20}, {74, 84}, {0, 0}, {1, 1}), 1.01f, {0, 0}, false},
      {"a quarter turn", rotate(quad({10, 20}, {74, 84}, {0, 0}, {1, 1}), {42, 52}), 1.0f, {0, 0}, false},
      {"tiled twice over", quad({0, 0}, {64, 64}, {0, 0}, {2, 2}), 1.0f, {0, 0}, false},
      {"no vertices", {}, 1.0f, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OneTexelPerPixel(c.v.data(), c.v.size(), c.scale, c.offset, 64, 64), c.exact);
  }
  // A nine-slice sprite with a stretched middle is not drawn texel for pixel as a whole.
  auto sliced = quad({0, 0}, {16, 16}, {0, 0}, {0.25f, 0.25f});
  auto middle = quad({16, 0}, {100, 16}, {0.25f, 0}, {0.75f, 0.25f});
  sliced.insert(sliced.end(), middle.begin(), middle.end());
  EXPECT_FALSE(OneTexelPerPixel(sliced.data(), sliced.size(), 1.0f, {0, 0}, 64, 64));
  EXPECT_TRUE(OneTexelPerPixel(sliced.data(), 6, 1.0f, {0, 0}, 64, 64));
}

}  // namespace

// Renderers that come on queue their textures for the GPU back-end, which uploads them before they
// are seen; without a back-end (headless) nothing is kept.
TEST(TextureUploadQueue, RenderersQueueTheirTexturesOnceWhileABackEndTakesThem) {
  World world(std::make_unique<TestClock>(), 1);
  auto texture = std::make_shared<Texture>(4, 4, "queued");
  auto material = std::make_shared<Material>("Standard");
  material->SetMainTexture(texture);
  auto make = [&](const char* name) {
    GameObject* g = world.CreateObject(name);
    g->AddComponent<MeshFilter>()->SetMesh(Mesh::Box());
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
    return g;
  };

  Texture::SetUploadQueueEnabled(false);
  make("Headless");
  EXPECT_TRUE(Texture::TakeQueuedUploads().empty()) << "no back-end: nothing queued";

  Texture::SetUploadQueueEnabled(true);
  GameObject* a = make("A");
  make("B");  // the same texture again
  auto queued = Texture::TakeQueuedUploads();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0], texture);
  EXPECT_TRUE(Texture::TakeQueuedUploads().empty()) << "taking empties the queue";

  a->SetActive(false);
  EXPECT_TRUE(Texture::TakeQueuedUploads().empty());
  a->SetActive(true);
  EXPECT_EQ(Texture::TakeQueuedUploads().size(), 1u) << "coming on again queues it again";

  {
    auto gone = std::make_shared<Texture>(4, 4, "gone");
    Texture::QueueUpload(gone);
  }
  EXPECT_TRUE(Texture::TakeQueuedUploads().empty()) << "a texture freed meanwhile is skipped";
  Texture::SetUploadQueueEnabled(false);
}

// Curved primitives from content carry coarser versions for when they are seen small; each claims how
// far its flat faces lie from the true surface at most, and the renderer trusts that figure to keep
// the difference under a pixel. So the claim must hold for every face, and a finer need must never get
// a coarser mesh.
TEST(Mesh, CoarserVersionsOfCurvedPrimitivesStayWithinTheirCurveError) {
  struct Case {
    const char* desc;
    std::function<float(const Vector3&)> surfaceDistance;  // from a point to the true surface
    bool coarser;
  };
  auto torus = [](float radius, float tube) {
    return [=](const Vector3& p) {
      float ring = std::sqrt(p.x * p.x + p.z * p.z) - radius;
      return std::fabs(std::sqrt(ring * ring + p.y * p.y) - tube);
    };
  };
  const Case cases[] = {
      {R"("sphere")", [](const Vector3& p) { return std::fabs(glm::length(p) - 0.5f); }, true},
      {R"({"primitive": "sphere", "radius": 3, "slices": 40, "stacks": 30})",
       [](const Vector3& p) { return std::fabs(glm::length(p) - 3.0f); }, true},
      {R"({"primitive": "cylinder", "radius": 2, "height": 1})",
       [](const Vector3& p) {
         float side = std::fabs(std::sqrt(p.x * p.x + p.z * p.z) - 2.0f), cap = std::fabs(std::fabs(p.y) - 0.5f);
         return std::min(side, cap);
       },
       true},
      {R"("torus")", torus(0.5f, 0.15f), true},
      {R"({"primitive": "torus", "radius": 1, "tube": 0.4, "segments": 20, "sides": 9})", torus(1.0f, 0.4f), true},
      {R"({"primitive": "sphere", "slices": 8, "stacks": 4})", nullptr, false},  // as coarse as it goes
      {R"("box")", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc);
    auto mesh = Mesh::FromContent(nlohmann::json::parse(c.desc));
    ASSERT_TRUE(mesh);
    if (!c.coarser) {
      EXPECT_TRUE(mesh->coarser.empty());
      EXPECT_EQ(&mesh->ForCurveError(1e9f), mesh.get());
      continue;
    }
    ASSERT_FALSE(mesh->coarser.empty());
    const Mesh* finer = mesh.get();
    float finerError = mesh->curveError;
    for (const Mesh::Detail& d : mesh->coarser) {
      ASSERT_TRUE(d.mesh);
      EXPECT_LT(d.mesh->TriangleCount(), finer->TriangleCount());
      EXPECT_GT(d.curveError, finerError);
      ExpectOutwardWinding(*d.mesh, false);
      // The middle of each face is where a flat face strays farthest from the curve.
      float worst = 0.0f;
      for (size_t i = 0; i < d.mesh->indices.size(); i += 3) {
        Vector3 mid = (d.mesh->vertices[d.mesh->indices[i]] + d.mesh->vertices[d.mesh->indices[i + 1]] +
                       d.mesh->vertices[d.mesh->indices[i + 2]]) / 3.0f;
        worst = std::max(worst, c.surfaceDistance(mid));
      }
      EXPECT_LE(worst, d.curveError * 1.001f + 1e-6f) << d.mesh->TriangleCount() << " triangles";
      finer = d.mesh.get();
      finerError = d.curveError;
    }
    // The coarsest version that is fine enough, and the mesh itself when none is.
    EXPECT_EQ(&mesh->ForCurveError(mesh->curveError), mesh.get());
    EXPECT_EQ(&mesh->ForCurveError(1e9f), mesh->coarser.back().mesh.get());
    EXPECT_EQ(&mesh->ForCurveError(mesh->coarser[0].curveError), mesh->coarser[0].mesh.get());
    EXPECT_EQ(&mesh->ForCurveError(std::nextafter(mesh->coarser[0].curveError, 0.0f)), mesh.get());
  }
}
