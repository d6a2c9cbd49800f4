/*
 * Pins the engine's conventions for rotations, angles, seeded random numbers and placement
 * matrices. Rotations are mostly checked by what they do to an axis or by the angle between them,
 * because different Euler triples can describe one turn. Most results are compared within a small
 * tolerance, but the placement matrices must match the full matrix products value for value.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/math.h"
#include "engine/core/random.h"

using namespace engine;

namespace {
void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerConventionTurnsForwardAsTheGameExpects) {
  struct Case { Vector3 euler; Vector3 forward; };
  const Case cases[] = {
      {{0, 90, 0}, {1, 0, 0}},     // yaw right turns +z to +x
      {{90, 0, 0}, {0, -1, 0}},    // positive pitch is nose down
      {{-45, 0, 0}, {0, 0.7071f, 0.7071f}},
      {{0, 0, 90}, {0, 0, 1}},     // roll keeps forward
  };
  // Each rotation is applied to +z, the forward axis. Roll leaves that axis alone, so the next
  // line checks roll on +x, which 90 degrees turns to +y.
  for (const auto& c : cases) ExpectVec(math::Euler(c.euler) * Vector3(0, 0, 1), c.forward);
  ExpectVec(math::Euler(0, 0, 90) * Vector3(1, 0, 0), {0, 1, 0});
}

TEST(Math, EulerRoundTripReadsBackIn0To360) {
  const Vector3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {80, 350, 5}, {0, 180, 0}, {45, 0, 0}};
  for (const auto& e : cases) {
    Vector3 back = math::ToEuler(math::Euler(e));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    // Same rotation either way.
    EXPECT_LT(math::AngleBetween(math::Euler(back), math::Euler(e)), 0.01f);
  }
  // Negative angles come back with 360 added, so -10 reads as 350.
  ExpectVec(math::ToEuler(math::Euler(-10, -20, -30)), {350, 340, 330});
}

TEST(Math, AngleHelpersTakeTheShorterWay) {
  struct Case { float a, b, delta; };
  // The difference wraps to the shorter way: 10 - 350 is -340, which becomes 20. Whole turns drop
  // out, so -720 to 30 is 30, and an exact half turn comes back as +180.
  const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {90, 90, 0}, {-720, 30, 30}};
  for (const auto& c : cases) EXPECT_NEAR(math::DeltaAngle(c.a, c.b), c.delta, 1e-4) << c.a << "->" << c.b;
  EXPECT_NEAR(math::MoveTowardsAngle(350, 10, 5), 355, 1e-4);
  // The step of 50 is more than the 20 degrees left, so the result is the target itself, 10, and
  // not 370.
  EXPECT_NEAR(math::MoveTowardsAngle(350, 10, 50), 10, 1e-4);
  // Half of the 20 degree gap is added to 350, and the 360 is not wrapped to 0.
  EXPECT_NEAR(math::LerpAngle(350, 10, 0.5f), 360, 1e-4);
  EXPECT_NEAR(math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f, 1e-6);
}

TEST(Math, LookRotationFacesTheDirection) {
  ExpectVec(math::LookRotation({1, 0, 0}) * Vector3(0, 0, 1), {1, 0, 0});
  ExpectVec(math::ToEuler(math::LookRotation({1, 0, 0})), {0, 90, 0});
  ExpectVec(math::LookRotation({0, 1, 0}) * Vector3(0, 0, 1), {0, 1, 0});  // parallel to up: no NaN
}

TEST(Random, SeededRangesRepeatAndStayInBounds) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(1, 5);
    EXPECT_EQ(x, b.Range(1, 5));
    EXPECT_GE(x, 1);
    EXPECT_LT(x, 5);
    float f = a.Range(-2.0f, 2.0f);
    // Draws from b as well, so that both generators stay in step for the next round's comparison.
    b.Range(-2.0f, 2.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 2.0f);
  }
  // The upper bound is excluded for integers, so this range is empty and the lower bound is
  // returned.
  EXPECT_EQ(a.Range(3, 3), 3);
}

// The written-out placement must give the very values of the full 4x4 products (the world caches
// and the UI layout depend on it to play as before), whatever the rotation, scale and parent.
TEST(Math, TRSEqualsTheFullProductsExactly) {
  struct Case {
    Vector3 t;
    Vector3 euler;
    Vector3 s;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {{1.5f, -2.25f, 3.0f}, {10, 20, 30}, {1, 1, 1}},
      {{-0.0f, 0.0f, -7.0f}, {0, 90, 0}, {2, 0.5f, 3}},        // a signed zero, a quarter turn
      {{1e4f, -3.3e3f, 0.125f}, {-45, 180, 359}, {-1, 1, 1}},  // mirrored, far out
      {{0.1f, 0.2f, 0.3f}, {89.9f, 0.1f, -12}, {1e-3f, 7, 0.0f}},  // near gimbal lock, a flat axis
  };
  // The reference result: scale first, then rotation, then translation, each as a full 4x4 matrix.
  auto full = [](const Vector3& t, const Quaternion& r, const Vector3& s) {
    return glm::translate(Matrix4(1.0f), t) * glm::mat4_cast(r) * glm::scale(Matrix4(1.0f), s);
  };
  // Every case also serves as a parent of every case, which covers mirrored and flattened parents
  // too.
  for (const Case& parentCase : cases) {
    Matrix4 parent = full(parentCase.t, math::Euler(parentCase.euler), parentCase.s);
    for (const Case& c : cases) {
      Quaternion r = math::Euler(c.euler);
      Matrix4 root = math::TRS(c.t, r, c.s), child = math::TRS(parent, c.t, r, c.s);
      Matrix4 rootFull = full(c.t, r, c.s), childFull = parent * rootFull;
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
          // Compared with no tolerance. Zero and negative zero count as equal here, but any other
          // difference in rounding fails.
          EXPECT_EQ(root[col][row], rootFull[col][row]) << col << "," << row;
          EXPECT_EQ(child[col][row], childFull[col][row]) << col << "," << row;
        }
    }
  }
}
