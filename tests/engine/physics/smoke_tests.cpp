/*
 * Drops a unit box onto the ground and checks that it settles at half its height, almost
 * motionless.
 */
#include "physics_fixture.h"

namespace physics_test {

class Smoke : public PhysicsFixture {};

TEST_F(Smoke, BoxFallsAndRests) {
  Ground();
  auto* box = Box("Box", Vector3(0, 5, 0));
  Steps(200);
  EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.05f);
  EXPECT_LT(engine::math::Magnitude(Body(box)->Velocity()), 0.1f);
}

}  // namespace physics_test
