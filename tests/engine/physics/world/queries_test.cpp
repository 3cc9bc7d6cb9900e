// Queries of the world (queries.cpp): rays, sphere casts and overlaps.
#include "engine/physics/world/physics_world.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

// Three boxes stand in a row along +z, and each case picks out one of them, or none, by layer
// mask, trigger mode or range. Box sizes are full extents, so a 1 m box centred at z = 3 presents
// its front face at 2.5.
TEST_F(WorldTest, RaycastHonoursLayerMaskTriggersAndDistance) {
  ColliderDef near;
  near.shape = Box({1.0f, 1.0f, 1.0f});
  near.position = {0.0f, 0.0f, 3.0f};
  near.layer = 4;
  const ColliderHandle nearWall = world.CreateCollider(near);
  // Copied after the near wall was created, so changing the layer and trigger flag here leaves
  // that wall as it is. The far wall is copied from the near one too, not from this sensor, and so
  // stays solid.
  ColliderDef sensor = near;
  sensor.position = {0.0f, 0.0f, 1.5f};
  sensor.layer = 0;
  sensor.isTrigger = true;
  const ColliderHandle trigger = world.CreateCollider(sensor);
  ColliderDef far = near;
  far.position = {0.0f, 0.0f, 6.0f};
  far.layer = 5;
  const ColliderHandle farWall = world.CreateCollider(far);
  const glm::vec3 origin(0.0f), forward(0.0f, 0.0f, 1.0f);

  struct Case {
    uint32_t mask;
    QueryTriggerInteraction triggers;
    float maxDistance;
    ColliderHandle expected;  // unset: no hit
    float distance;
  };
  // The first row expects the sensor, so the world's default trigger setting must let queries hit
  // triggers. The fourth selects the near wall's layer but stops at 2.0, short of its face at 2.5.
  // The last shows that an empty mask matches nothing, even with triggers included.
  const Case cases[] = {
      {kAllLayers, QueryTriggerInteraction::UseGlobal, 100.0f, trigger, 1.0f},
      {kAllLayers, QueryTriggerInteraction::Ignore, 100.0f, nearWall, 2.5f},
      {1u << 5, QueryTriggerInteraction::UseGlobal, 100.0f, farWall, 5.5f},
      {1u << 4, QueryTriggerInteraction::Ignore, 2.0f, {}, 0.0f},
      {0u, QueryTriggerInteraction::Collide, 100.0f, {}, 0.0f},
  };
  for (const Case& c : cases) {
    const auto hit = world.Raycast(origin, forward, c.maxDistance, c.mask, c.triggers);
    // The assertion ends the test on a mismatch, so the dereferences below run only with a hit and
    // a set expected handle.
    ASSERT_EQ(hit.has_value(), c.expected.IsSet()) << c.mask;
    if (!hit) continue;
    EXPECT_EQ(hit->collider, c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    // The ray starts at z = 0 with a unit direction along +z, so the hit's z equals its distance.
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
  }
  const auto all =
      world.RaycastAll(origin, forward, 100.0f, kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 3u);
  // The near wall was created before the sensor, so finding the sensor first shows that hits are
  // ordered by distance, not by creation.
  EXPECT_EQ(all[0].collider, trigger);
  EXPECT_EQ(all[2].collider, farWall);
}

// The ray starts at the centre of a sphere of radius 1. Neither the start nor the exit at z = 1
// may count, so the first hit is the box behind it.
TEST_F(WorldTest, RayStartingInsideAColliderLeavesItWithoutAHit) {
  ColliderDef inner;
  inner.shape = Sphere(1.0f);
  world.CreateCollider(inner);
  ColliderDef outer;
  outer.shape = Box({1.0f, 1.0f, 1.0f});
  outer.position = {0.0f, 0.0f, 4.0f};
  const ColliderHandle wall = world.CreateCollider(outer);
  const auto hit = world.Raycast(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wall);
}

TEST_F(WorldTest, RaycastReportsTheBodyAndTheColliderOfACompound) {
  BodyDef def;
  def.useGravity = false;
  const BodyHandle body = world.CreateBody(def);
  ColliderDef left;
  left.shape = Box({1.0f, 1.0f, 1.0f});
  left.position = {-2.0f, 0.0f, 0.0f};
  left.body = body;
  const ColliderHandle leftCollider = world.CreateCollider(left);
  // The copy carries the body handle along, which puts both boxes on one body.
  ColliderDef right = left;
  right.position = {2.0f, 0.0f, 0.0f};
  right.rotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
  const ColliderHandle rightCollider = world.CreateCollider(right);
  for (const auto& [x, expected] :
       {std::pair{-2.0f, leftCollider}, std::pair{2.0f, rightCollider}}) {
    const auto hit = world.Raycast({x, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, expected);
    EXPECT_EQ(hit->body, body);
  }
  // Equal boxes at x = -2 and x = 2 balance at 0; turning one about its own centre does not shift
  // that.
  EXPECT_NEAR(world.WorldCenterOfMass(body).x, 0.0f, 1e-4f);
}

// The world is never stepped here, so the balls stay exactly where they are placed. Against the
// query radius of 2, a ball of radius 0.5 overlaps up to a centre distance of 2.5: 2.4 is found,
// 3.0 is not.
TEST_F(WorldTest, OverlapSphereFindsEachTouchingColliderOnceByLayer) {
  const ColliderHandle floor = AddFloor({}, 3);
  const Ball inside = AddBall({0.0f, 0.5f, 0.0f}, 0.5f, {}, 1);
  const Ball touching = AddBall({2.4f, 0.5f, 0.0f}, 0.5f, {}, 1);
  const Ball outside = AddBall({3.0f, 0.5f, 0.0f}, 0.5f, {}, 1);
  ColliderDef sensor;
  sensor.shape = Sphere(0.3f);
  sensor.position = {-1.0f, 1.0f, 0.0f};
  sensor.isTrigger = true;
  sensor.layer = 1;
  const ColliderHandle trigger = world.CreateCollider(sensor);
  // Returns a count rather than a yes or no, so a collider reported twice fails the checks for 1.
  auto contains = [](const std::vector<ColliderHandle>& v, ColliderHandle h) {
    return std::count(v.begin(), v.end(), h);
  };
  const auto everything = world.OverlapSphere({0.0f, 0.5f, 0.0f}, 2.0f);
  EXPECT_EQ(contains(everything, floor), 1);
  EXPECT_EQ(contains(everything, inside.collider), 1);
  EXPECT_EQ(contains(everything, touching.collider), 1);
  EXPECT_EQ(contains(everything, outside.collider), 0);
  EXPECT_EQ(contains(everything, trigger), 1);
  const auto layerOne =
      world.OverlapSphere({0.0f, 0.5f, 0.0f}, 2.0f, 1u << 1, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(layerOne.size(), 2u);
  EXPECT_EQ(contains(layerOne, floor), 0);
  EXPECT_EQ(contains(layerOne, trigger), 0);
}

// The wall's near face is at x = 4.5, so a sphere of radius 1 touches it when its centre has
// travelled 3.5. Its top passes the wall's upper edge at y = 2, but its centre at y = 1.5 still
// meets the flat face, hence the normal along -x.
TEST_F(WorldTest, SphereCastStopsWhereTheSphereTouches) {
  ColliderDef wall;
  wall.shape = Box({1.0f, 4.0f, 4.0f});
  wall.position = {5.0f, 0.0f, 0.0f};
  const ColliderHandle w = world.CreateCollider(wall);
  const auto hit = world.SphereCast({0.0f, 1.5f, 0.0f}, 1.0f, {1.0f, 0.0f, 0.0f}, 10.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, w);
  EXPECT_NEAR(hit->distance, 3.5f, 0.05f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-2f);
  // With a range of 3.0 the sphere's front reaches only x = 4, short of the wall.
  EXPECT_FALSE(world.SphereCast({0.0f, 1.5f, 0.0f}, 1.0f, {1.0f, 0.0f, 0.0f}, 3.0f));
}

}  // namespace
}  // namespace velmora::engine::world_tests
