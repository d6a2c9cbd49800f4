#include <gtest/gtest.h>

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
  ExpectVec(math::ToEuler(math::Euler(-10, -20, -30)), {350, 340, 330});
}

TEST(Math, AngleHelpersTakeTheShorterWay) {
  struct Case { float a, b, delta; };
  const Case cases[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {90, 90, 0}, {-720, 30, 30}};
  for (const auto& c : cases) EXPECT_NEAR(math::DeltaAngle(c.a, c.b), c.delta, 1e-4) << c.a << "->" << c.b;
  EXPECT_NEAR(math::MoveTowardsAngle(350, 10, 5), 355, 1e-4);
  EXPECT_NEAR(math::MoveTowardsAngle(350, 10, 50), 10, 1e-4);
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
    b.Range(-2.0f, 2.0f);
    EXPECT_GE(f, -2.0f);
    EXPECT_LE(f, 2.0f);
  }
  EXPECT_EQ(a.Range(3, 3), 3);
}
