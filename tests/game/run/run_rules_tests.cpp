// The run's rules that do not need a world: launch yaw and perfect band, the launch and kick
// velocities, the fuel gauge colour, the tile column of a position, milestones, boosts, skills.
#include <gtest/gtest.h>

#include <cmath>

#include "game/run/game_base.h"

namespace run_test {

using engine::Vector3;
using engine::Vector4;
using Quellar::GameBase;
using Quellar::GroundStreamer;

// Checks static rule functions of GameBase and GroundStreamer, so no run, car or service has to be
// built. The tests share no state and can run in any order. Tests with several inputs keep them in
// a table whose rows sit on both sides of a limit, so moving a limit or changing its inclusiveness
// fails a named row. Results that go through trigonometry, division or interpolation are compared
// with a tolerance.
TEST(RunRules, LaunchYawIsAThirdOfTheAimAndThePerfectBandIsOneDegree) {
  struct Case {
    float angle;
    int skill;
    float yaw;
    bool perfect;
  } cases[] = {
      {0.0f, 0, 0.0f, true},        {-2.9f, 0, -0.9667f, true}, {-3.1f, 0, -1.0333f, false},
      {3.0f, 0, 1.0f, true},        {45.0f, 0, 15.0f, false},   {-200.0f, 0, 53.333f, false},
      {-180.0f, 0, -60.0f, false},  {30.0f, 8, 10.0f, true},    {30.0f, 5, 10.0f, false},
  };
  // The aim is divided by three after angles below -180 are wrapped by a full turn: -200 becomes
  // 160 and gives 53.333, while -180 itself stays and gives -60. The band includes its edge, as
  // aim 3 gives yaw 1 and still counts. Skill 8 makes a yaw of 10 perfect, skill 5 does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    float yaw = GameBase::LaunchYaw(c.angle);
    EXPECT_NEAR(yaw, c.yaw, 1e-3f);
    EXPECT_EQ(GameBase::IsPerfectStart(yaw, c.skill), c.perfect);
  }
}

TEST(RunRules, LaunchVelocityPointsUpAndSidewaysAndTheKickCapsOnlyXAndYFromAbove) {
  // At 45 degrees of pitch a speed of 100 splits into 70.7107 up and 70.7107 along the ground. Yaw
  // then divides just the ground part between x and z, so y does not depend on it.
  Vector3 straight = GameBase::LaunchVelocity(100.0f, 45.0f, 0.0f);
  EXPECT_NEAR(straight.x, 0.0f, 1e-4f);
  EXPECT_NEAR(straight.y, 70.7107f, 1e-3f);
  EXPECT_NEAR(straight.z, 70.7107f, 1e-3f);
  Vector3 side = GameBase::LaunchVelocity(100.0f, 45.0f, 15.0f);
  EXPECT_NEAR(side.x, 70.7107f * std::sin(15.0f * 0.0174533f), 1e-3f);
  EXPECT_NEAR(side.z, 70.7107f * std::cos(15.0f * 0.0174533f), 1e-3f);

  struct Case {
    Vector3 in, out;
  } cases[] = {
      {{140, 100, 500}, {130, 100, 500}},   {{-140, 100, 500}, {-140, 100, 500}},
      {{0, 300, 900}, {0, 250, 900}},       {{0, -300, 10}, {0, -300, 10}},
  };
  // The limits are 130 for x and 250 for y. Large negative values pass unchanged, and so does z,
  // even at 900. Exact equality works because each component is either copied or replaced by its
  // limit.
  for (const Case& c : cases) {
    Vector3 k = GameBase::KickVelocity(c.in);
    EXPECT_EQ(k, c.out);
  }
}

TEST(RunRules, FuelGaugeGoesFromGreenThroughYellowToRed) {
  struct Case {
    float r;
    Vector4 colour;
  } cases[] = {
      {1.0f, {0, 1, 0, 1}},
      {0.8f, {0.5f, 1.0f - 0.2f * 0.1764706f / 0.4f, 0, 1}},
      {0.6f, {1, 0.8235294f, 0, 1}},   // the end of the first band and the start of the second agree
      {0.6001f, {0.99975f, 0.8235735f, 0, 1}},
      {0.4f, {1, 0.4117647f, 0, 1}},
      {0.2f, {1, 0, 0, 1}},
  };
  // Between 1.0 and 0.6 red rises from 0 to 1 while green falls to 0.8235; at 0.8 both are
  // halfway, which gives red 0.5 and green 0.9118. Between 0.6 and 0.2 red stays full and green
  // falls to 0, passing 0.4118 at 0.4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    Vector4 got = GameBase::OilGaugeColor(c.r);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.colour[i], 1e-3f);
  }
}

TEST(RunRules, LateralIndexIsTheNearestColumnWithHalvesAwayFromZero) {
  struct Case {
    float x;
    int X;
  } cases[] = {{0, 0},      {249.9f, 0}, {250, 1},     {260, 1},    {-249.9f, 0}, {-250, -1},
               {749, 1},    {750, 2},    {-1000, -2},  {1600, 3},   {-1260, -3}};
  // Columns are 500 wide and centred on multiples of 500. For example 1600 / 500 is 3.2 and gives
  // 3, while -1260 / 500 is -2.52 and gives -3.
  for (const Case& c : cases) EXPECT_EQ(GroundStreamer::LateralIndex(c.x), c.X) << c.x;
}

TEST(RunRules, TheRoadAsksForTheSegmentUnderTheCarAndTheNextFromTheStartOn) {
  struct Case {
    float z;
    int m;
    int under;
    int next;
  } cases[] = {
      {70, 8, 1, 2} /* the start stretch: segment 1 (z 250-750) comes next */,
      {0, 8, 1, 2},     {299, 8, 1, 2},  {499.9f, 8, 1, 2}, {500, 8, 2, 3},    {1250, 8, 3, 4},
      {3600, 8, 8, 1} /* the last segment, then round again */,   {4000, 8, 1, 2},  {-120, 8, 1, 2},
      {-2600, 8, 1, 2}, {700, 1, 1, 1},  {1e12f, 8, 1, 2} /* far out: no overflow */,
  };
  // Segment numbers start at 1 and change every 500 units: 1250 lies in the third stretch and
  // gives 3, then 4. With eight scenes 4000 starts again at 1, negative positions count as the
  // start, and a single scene follows itself.
  for (const Case& c : cases) {
    auto k = GroundStreamer::ScenesAhead(c.z, c.m);
    EXPECT_EQ(k[0], c.under) << c.z;
    EXPECT_EQ(k[1], c.next) << c.z;
  }
  // A position that is not a number must still give a valid segment, because converting NaN to an
  // integer is undefined in C++.
  EXPECT_EQ(GroundStreamer::ScenesAhead(std::nanf(""), 8)[0], 1);
}

TEST(RunRules, AMilestoneIsShownWhenTheThousandsGrowByExactlyOne) {
  struct Case {
    int d;
    float oldZ;
    bool shown;
  } cases[] = {{999, 998.0f, false}, {1000, 999.5f, true}, {1500, 1499.0f, false}, {2001, 1999.0f, true},
               {3000, 999.0f, false} /* two marks at once */, {2999, 2998.0f, false}, {100, 2500.0f, false}};
  // Both distances are cut to whole thousands before they are compared: 999.5 to 1000 goes from 0
  // to 1 and shows the mark, 1499 to 1500 stays at 1. A fall from 2500 to 100 shows nothing.
  for (const Case& c : cases) EXPECT_EQ(GameBase::MilestoneReached(c.d, c.oldZ), c.shown) << c.d;
}

TEST(RunRules, ABoostPushesAlongTheCarAndLimitsOnlyAPositiveSidewaysPart) {
  Vector3 forward = engine::math::Normalized(Vector3(0.8f, 0.2f, 0.6f));
  Vector3 all = GameBase::BoostPush(forward, 300.0f, false);
  // Unlimited, x would be about 0.784 * 300 = 235, so this row proves the limit of 100. The other
  // two parts keep their full share, which means the push changes direction as well as size.
  EXPECT_FLOAT_EQ(all.x, 100.0f);
  EXPECT_NEAR(all.y, forward.y * 300.0f, 1e-3f);
  EXPECT_NEAR(all.z, forward.z * 300.0f, 1e-3f);
  Vector3 left = GameBase::BoostPush(Vector3(-0.5f, 0, 0.866f), 300.0f, false);
  EXPECT_NEAR(left.x, -150.0f, 1e-3f);  // a negative x is not limited
  // With the last argument true just the z part survives, and it is the same value as in the full
  // push.
  Vector3 onlyZ = GameBase::BoostPush(forward, 300.0f, true);
  EXPECT_EQ(onlyZ.x, 0.0f);
  EXPECT_EQ(onlyZ.y, 0.0f);
  EXPECT_NEAR(onlyZ.z, forward.z * 300.0f, 1e-3f);
}

TEST(RunRules, RunMoneyBySkill) {
  struct Case {
    int money, skill, expected;
  } cases[] = {{1468, 2, 2936}, {101, 3, 131}, {1000, 7, 6000}, {1000, 0, 1000}, {1000, 6, 1000},
               {2000000000, 2, 2147483647} /* never wraps */};
  // Skill 2 doubles, skill 3 adds 30 percent and drops the fraction (131.3 becomes 131), skill 7
  // multiplies by six, and skills 0 and 6 leave the money alone. Doubling 2000000000 does not fit
  // an int, so the result stops at the largest one.
  for (const Case& c : cases) EXPECT_EQ(GameBase::ApplyMoneySkill(c.money, c.skill), c.expected) << c.skill;
}

}  // namespace run_test
