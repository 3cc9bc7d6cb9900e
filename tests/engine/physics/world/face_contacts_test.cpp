// Face-on contacts (face_contacts.cpp): a hull resting on a face, an edge or a corner.
#include "engine/physics/world/physics_world.h"

#include "engine/physics/world/internal/collision_shape.h"

#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/world/world_test_support.h"

namespace velmora::engine::world_tests {
namespace {

// A cube hull placed 5 mm above the floor in three poses: lying on a face it touches with the
// four corners of that face in one test, on an edge with the edge's two ends, on a corner with the
// corner alone.
TEST_F(WorldTest, FaceOnContactsGetTheirWholePatchInOneTest) {
  ShapeDef cube;
  cube.type = ShapeType::ConvexHull;
  for (int i = 0; i < 8; ++i)
    cube.points.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  struct Case {
    const char* name;
    glm::quat rotation;
    float lowest;  // of the cube's corners below its centre (m)
    size_t points;
  };
  const float edgeTurn = glm::radians(45.0f);
  // A main diagonal straight down: (1, 1, 1) turned onto (0, -1, 0).
  const glm::vec3 diagonal = glm::normalize(glm::vec3(1.0f)), down(0.0f, -1.0f, 0.0f);
  const glm::quat cornerDown = glm::angleAxis(std::acos(glm::dot(diagonal, down)),
                                              glm::normalize(glm::cross(diagonal, down)));
  const Case cases[] = {
      {"face", glm::quat(1, 0, 0, 0), 0.5f, 4},
      {"edge", glm::angleAxis(edgeTurn, glm::vec3(0, 0, 1)), 0.5f * std::sqrt(2.0f), 2},
      {"corner", cornerDown, 0.5f * std::sqrt(3.0f), 1},
  };
  for (const Case& c : cases) {
    PhysicsWorld fresh;
    ColliderDef floor;
    floor.shape = Box({40.0f, 1.0f, 40.0f});
    floor.position = {0.0f, -0.5f, 0.0f};
    const ColliderHandle floorCollider = fresh.CreateCollider(floor);
    BodyDef def;
    def.position = {0.0f, c.lowest + detail::kShapeMargin + 0.005f, 0.0f};
    def.rotation = c.rotation;
    ColliderDef col;
    col.shape = cube;
    col.position = def.position;
    col.rotation = def.rotation;
    col.body = fresh.CreateBody(def);
    const ColliderHandle cubeCollider = fresh.CreateCollider(col);
    fresh.Step(kDt);
    const ContactBegin* begin = nullptr;
    for (const ContactBegin& b : fresh.ContactBegins())
      if ((b.a == floorCollider && b.b == cubeCollider) ||
          (b.a == cubeCollider && b.b == floorCollider))
        begin = &b;
    ASSERT_NE(begin, nullptr) << c.name;
    EXPECT_EQ(begin->points.size(), c.points) << c.name;
    for (const WorldContactPoint& p : begin->points) {
      EXPECT_NEAR(p.point.y, 0.0f, 0.03f) << c.name;  // on the floor, give or take the margins
      EXPECT_NEAR(std::abs(p.normal.y), 1.0f, 1e-3f) << c.name;
    }
  }
}

}  // namespace
}  // namespace velmora::engine::world_tests
