// Colliders and their shapes (colliders.cpp, collision_shape.cpp): hulls, their centre of mass
// and their simplification.
#include "engine/physics/world/physics_world.h"

#include "engine/physics/world/internal/collision_shape.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

TEST_F(WorldTest, CentreOfMassOfAnOffsetHullIsItsCentroid) {
  world.SetGravity(glm::vec3(0.0f));
  // A cube of hull points centred 2 m off the object's pivot, as a cut piece is.
  ShapeDef hull;
  hull.type = ShapeType::ConvexHull;
  for (float x : {1.5f, 2.5f})
    for (float y : {-0.5f, 0.5f})
      for (float z : {-0.5f, 0.5f}) hull.points.push_back({x, y, z});
  BodyDef def;
  const BodyHandle body = world.CreateBody(def);
  ColliderDef col;
  col.shape = hull;
  col.body = body;
  world.CreateCollider(col);
  EXPECT_NEAR(world.WorldCenterOfMass(body).x, 2.0f, 1e-4f);
  EXPECT_NEAR(glm::length(world.BodyPosition(body)), 0.0f, 1e-5f) << "the pivot stays where it was";
  // Spinning about the centroid: the centroid stays, the pivot circles it.
  world.SetAngularVelocity(body, {0.0f, 3.0f, 0.0f});
  Run(25);
  EXPECT_NEAR(world.WorldCenterOfMass(body).x, 2.0f, 1e-3f);
  EXPECT_NEAR(glm::length(world.BodyPosition(body) - world.WorldCenterOfMass(body)), 2.0f, 1e-3f);
}

TEST_F(WorldTest, DenseHullsAreSimplifiedToAFewDozenVertices) {
  ShapeDef cloud;
  cloud.type = ShapeType::ConvexHull;
  for (int i = 0; i < 60; ++i)
    for (int j = 0; j < 40; ++j) {
      const float theta = 3.14159265f * (j + 0.5f) / 40.0f, phi = 6.2831853f * i / 60.0f;
      cloud.points.push_back(
          {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
    }
  ColliderDef col;
  col.shape = cloud;
  const ColliderHandle sphere = world.CreateCollider(col);
  EXPECT_LE(world.HullVertexCount(sphere), detail::kMaxHullVertices);
  EXPECT_GE(world.HullVertexCount(sphere), detail::kMaxHullVertices / 2);
  // Still close to the unit sphere it approximates.
  const auto hit = world.Raycast({5.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 1.0f, 0.2f);
}

TEST_F(WorldTest, DegenerateHullsStillMakeAColliderAndDoNotCrash) {
  std::vector<ColliderHandle> colliders;
  for (const std::vector<glm::vec3>& points :
       {std::vector<glm::vec3>{}, std::vector<glm::vec3>{{1, 1, 1}},
        std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}},
        std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}}) {
    BodyDef def;
    def.position = {0.0f, 2.0f, 0.0f};
    const BodyHandle body = world.CreateBody(def);
    ColliderDef col;
    col.shape.type = ShapeType::ConvexHull;
    col.shape.points = points;
    col.position = def.position;
    col.body = body;
    colliders.push_back(world.CreateCollider(col));
    EXPECT_TRUE(world.IsValid(colliders.back()));
  }
  AddFloor();
  // They fall onto the floor and stay on it: a point, a segment and a flat square have no faces
  // of their own to rest on.
  Run(150);
  for (size_t i = 0; i < colliders.size(); ++i) {
    const glm::vec3 at = world.ColliderPosition(colliders[i]);
    const float lowest = world.ClosestPoint(colliders[i], {at.x, -100.0f, at.z}).y;
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << i;
    EXPECT_GT(lowest, -0.05f) << i;  // not through the floor
    EXPECT_LT(lowest, 0.1f) << i;    // nor held or thrown above it
  }
}

}  // namespace
}  // namespace velmora::engine::world_tests
