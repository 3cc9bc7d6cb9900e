#pragma once
// What the world's tests share: shapes, a cube body, and a fixture with a world, its floor and the
// contact events of its last steps.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/world/physics_world.h"

namespace velmora::engine::world_tests {

inline constexpr float kDt = 1.0f / 50.0f;

inline ShapeDef Box(glm::vec3 size) {
  ShapeDef s;
  s.type = ShapeType::Box;
  s.size = size;
  return s;
}
inline ShapeDef Sphere(float radius) {
  ShapeDef s;
  s.type = ShapeType::Sphere;
  s.radius = radius;
  return s;
}

// A dynamic 1 m box at `at`, upright.
inline BodyHandle AddCube(PhysicsWorld& world, glm::vec3 at) {
  BodyDef body;
  body.position = at;
  ColliderDef col;
  col.shape = Box({1.0f, 1.0f, 1.0f});
  col.position = at;
  col.body = world.CreateBody(body);
  world.CreateCollider(col);
  return col.body;
}

class WorldTest : public ::testing::Test {
 protected:
  PhysicsWorld world;

  // A 40 m square floor whose top face is y = 0.
  ColliderHandle AddFloor(PhysicMaterialProperties material = {}, int layer = 0) {
    ColliderDef def;
    def.shape = Box({40.0f, 1.0f, 40.0f});
    def.position = {0.0f, -0.5f, 0.0f};
    def.material = material;
    def.layer = layer;
    return world.CreateCollider(def);
  }
  // Four walls 0.2 m thick standing on the floor, their middles `offset` from the origin.
  void AddPen(float offset, float height) {
    for (int side = 0; side < 4; ++side) {
      ColliderDef wall;
      const bool alongX = side < 2;
      const float length = 2.0f * offset + 0.2f;
      wall.shape = Box(alongX ? glm::vec3(length, height, 0.2f) : glm::vec3(0.2f, height, length));
      const float at = (side % 2 == 0 ? 1.0f : -1.0f) * offset;
      wall.position =
          alongX ? glm::vec3(0.0f, 0.5f * height, at) : glm::vec3(at, 0.5f * height, 0.0f);
      world.CreateCollider(wall);
    }
  }
  struct Ball {
    BodyHandle body;
    ColliderHandle collider;
  };
  Ball AddBall(glm::vec3 position, float radius = 0.5f, PhysicMaterialProperties material = {},
               int layer = 0, float mass = 1.0f) {
    BodyDef body;
    body.position = position;
    body.mass = mass;
    body.angularDrag = 0.0f;
    Ball ball;
    ball.body = world.CreateBody(body);
    ColliderDef col;
    col.shape = Sphere(radius);
    col.position = position;
    col.body = ball.body;
    col.material = material;
    col.layer = layer;
    ball.collider = world.CreateCollider(col);
    return ball;
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) world.Step(kDt);
  }
  // Steps until `pred` holds or `limit` steps passed; returns the steps taken.
  template <typename Pred>
  int RunUntil(Pred pred, int limit) {
    for (int i = 1; i <= limit; ++i) {
      world.Step(kDt);
      if (pred()) return i;
    }
    return -1;
  }
  int CountBegins(ColliderHandle a, ColliderHandle b, bool trigger) {
    int n = 0;
    for (const ContactBegin& c : world.ContactBegins())
      if (((c.a == a && c.b == b) || (c.a == b && c.b == a)) && c.trigger == trigger) ++n;
    return n;
  }
};

// A rough cut piece: a cloud over half an ellipsoid with its flat face on the object's pivot.
inline ShapeDef PieceShape(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> size(0.15f, 0.3f);
  const glm::vec3 radii(size(rng), size(rng), size(rng));
  ShapeDef s;
  s.type = ShapeType::ConvexHull;
  while (s.points.size() < 200) {
    const glm::vec3 p(unit(rng), std::abs(unit(rng)), unit(rng));
    if (glm::length(p) > 1e-3f) s.points.push_back(p / glm::length(p) * radii);
  }
  for (int i = 0; i < 12; ++i) {
    const float a = 6.2831853f * i / 12.0f;
    s.points.push_back({std::cos(a) * radii.x, 0.0f, std::sin(a) * radii.z});
  }
  return s;
}

// A unit cube cut by a plane through its middle: the corners on the back side of the plane and
// the points where the plane crosses the edges, as a mesh cutter leaves a piece.
inline ShapeDef HalfCube(glm::vec3 cutNormal) {
  ShapeDef s;
  s.type = ShapeType::ConvexHull;
  const glm::vec3 n = glm::normalize(cutNormal);
  auto corner = [](int i) {
    return glm::vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  };
  for (int i = 0; i < 8; ++i)
    if (glm::dot(n, corner(i)) <= 0.0f) s.points.push_back(corner(i));
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4}) {
      if (i & bit) continue;  // each edge once, from its lower corner
      const glm::vec3 p = corner(i), q = corner(i | bit);
      const float dp = glm::dot(n, p), dq = glm::dot(n, q);
      if ((dp < 0.0f) != (dq < 0.0f)) s.points.push_back(p + (q - p) * (dp / (dp - dq)));
    }
  return s;
}

}  // namespace velmora::engine::world_tests
