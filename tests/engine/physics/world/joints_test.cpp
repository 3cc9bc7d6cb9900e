// Joints (joints.cpp).
#include "engine/physics/world/physics_world.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

TEST_F(WorldTest, FixedJointHoldsTheRelativePoseAndBreaksUnderLoad) {
  // A kinematic anchor with a body hanging 1 m to its side.
  BodyDef anchorDef;
  anchorDef.isKinematic = true;
  anchorDef.position = {0.0f, 5.0f, 0.0f};
  const BodyHandle anchor = world.CreateBody(anchorDef);
  const Ball held = AddBall({1.0f, 5.0f, 0.0f}, 0.25f);
  const JointHandle joint = world.CreateFixedJoint(held.body, anchor);
  for (int i = 1; i <= 50; ++i) {
    world.MoveBody(anchor, {0.0f, 5.0f, 0.0f},
                   glm::angleAxis(glm::radians(1.8f * i), glm::vec3(0, 1, 0)));
    world.Step(kDt);
  }
  // The anchor turned 90 degrees about y: the held body swung from +x to -z, and sagged little.
  const glm::vec3 p = world.BodyPosition(held.body);
  EXPECT_NEAR(p.x, 0.0f, 0.1f);
  EXPECT_NEAR(p.z, -1.0f, 0.1f);
  EXPECT_NEAR(p.y, 5.0f, 0.1f);
  EXPECT_FALSE(world.IsJointBroken(joint));

  // A weak joint lets go of a heavy body.
  const Ball heavy = AddBall({0.0f, 5.0f, 3.0f}, 0.25f, {}, 0, 50.0f);
  const JointHandle weak = world.CreateFixedJoint(heavy.body, {}, 10.0f);
  Run(5);
  EXPECT_TRUE(world.IsJointBroken(weak));
  Run(25);
  EXPECT_LT(world.BodyPosition(heavy.body).y, 4.0f);

  // Destroying a jointed body takes its joints along.
  world.DestroyBody(anchor);
  EXPECT_FALSE(world.IsValid(joint));
  Run(5);
}

}  // namespace
}  // namespace velmora::engine::world_tests
