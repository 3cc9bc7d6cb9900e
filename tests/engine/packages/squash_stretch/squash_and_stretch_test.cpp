/*
 * Checks how speed becomes a stretch factor, how a direction and that factor become a scale, and
 * how the component applies the result in a running world. The first two are plain calculations
 * called without a world. In the world tests the motion comes from moving the transform between
 * steps or from a falling rigidbody, and the deformation is laid over the scale the object had at
 * rest.
 */
#include "engine/packages/squash_stretch/squash_and_stretch.h"

#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

TEST(SquashAndStretch, StretchGrowsFromTheThresholdToTheMaximumSpeed) {
  SquashAndStretch s;
  s.minSpeedThreshold = 2.0f;
  s.maxSpeed = 12.0f;
  s.maxStretch = 0.5f;
  struct Case {
    float speed, stretch;
  };
  // The factor rises linearly between the two speeds and is held outside them. At 7 m/s it is
  // halfway from 2 to 12, so 1 + 0.5 * 0.5 = 1.25; at 40 it stays at 1.5.
  const Case cases[] = {{0, 1}, {1.99f, 1}, {2, 1}, {7, 1.25f}, {12, 1.5f}, {40, 1.5f}};
  for (const Case& c : cases) EXPECT_NEAR(s.StretchFor(c.speed), c.stretch, 1e-5f) << c.speed;
  s.minSpeedThreshold = 0.0f;  // as cut pieces set it: any motion counts
  EXPECT_GT(s.StretchFor(0.5f), 1.0f);
}

TEST(SquashAndStretch, DeformationStretchesAlongTheMotionAndKeepsTheVolume) {
  // Only the direction of the motion counts, not its length of 3. The other two axes shrink by the
  // square root of the stretch, 1 / 1.2 each, so the product stays 1.
  const Vector3 along = SquashAndStretch::DeformationScale({0, 0, 3}, 1.44f);
  EXPECT_NEAR(along.z, 1.44f, 1e-5f);
  EXPECT_NEAR(along.x, 1.0f / 1.2f, 1e-5f);
  EXPECT_NEAR(along.x * along.y * along.z, 1.0f, 1e-5f);
  const Vector3 diagonal = SquashAndStretch::DeformationScale({1, 1, 0}, 1.44f);
  EXPECT_NEAR(diagonal.x, diagonal.y, 1e-6f);
  EXPECT_GT(diagonal.x, diagonal.z);
  // Without motion there is no direction to stretch along, so the scale stays at one whatever the
  // factor.
  EXPECT_EQ(SquashAndStretch::DeformationScale({0, 0, 0}, 2.0f), Vector3(1.0f));
}

TEST(SquashAndStretch, AMovingObjectStretchesAndReturnsToItsRestScaleWhenItStops) {
  testing::TestWorld world({.registerTypes = {&RegisterSquashStretchTypes}});
  GameObject& go = world.Create("piece");
  // Set before the component is added, and different from one, so that returning to rest cannot be
  // confused with a reset to unit scale.
  go.transform().SetLocalScale({2, 2, 2});
  auto& squash = go.AddComponent<SquashAndStretch>();
  // Without smoothing the scale follows the speed directly, which allows the exact comparison
  // after two still steps.
  squash.smoothing = 0.0f;
  world.Step();
  for (int i = 0; i < 10; ++i) {
    go.transform().Translate({0.2f, 0, 0}, Space::World);  // 12 m/s along +x
    world.Step();
  }
  const Vector3 moving = go.transform().localScale();
  EXPECT_GT(moving.x, 2.0f);
  EXPECT_LT(moving.y, 2.0f);
  EXPECT_NEAR(moving.y, moving.z, 1e-5f);
  world.Step(2);
  EXPECT_EQ(go.transform().localScale(), Vector3(2, 2, 2));

  go.transform().Translate({0.2f, 0, 0}, Space::World);
  world.Step();
  // Disabled in mid-stretch, and checked with no step between: the rest scale must come back
  // within the call itself.
  squash.SetEnabled(false);
  EXPECT_EQ(go.transform().localScale(), Vector3(2, 2, 2));
}

TEST(SquashAndStretch, AFallingBodyStretchesAlongItsVelocity) {
  testing::TestWorld world({.registerTypes = {&RegisterSquashStretchTypes}});
  GameObject& go = world.Create("falling piece");
  go.transform().SetPosition({0, 50, 0});
  go.AddComponent<Rigidbody>();
  go.AddComponent<SphereCollider>();
  auto& squash = go.AddComponent<SquashAndStretch>();
  squash.SetMinSpeedThreshold(0.0f);
  world.StepSeconds(1.0);
  const Vector3 s = go.transform().localScale();
  // The body falls along -y, yet y grows: the sign of the velocity does not matter.
  EXPECT_GT(s.y, 1.05f);
  EXPECT_LT(s.x, 0.99f);
}

}  // namespace
}  // namespace velmora::engine
