#include "engine/packages/vision_cone/vision_cone.h"

#include <gtest/gtest.h>

#include "engine/render/mesh_filter.h"
#include "engine/testing/test_world.h"

namespace velmora::engine {
namespace {

TEST(VisionCone, TheFanSpansTheAngleAtTheRangeAndFacesUp) {
  const Mesh mesh = VisionCone::BuildMesh(90.0f, 5.0f, 8, 0.0f);
  ASSERT_TRUE(mesh.IsValid());
  ASSERT_EQ(mesh.TriangleCount(), 8u);
  float minAngle = 180, maxAngle = -180;
  for (std::size_t i = 1; i < mesh.positions.size(); ++i) {
    const Vector3 p = mesh.positions[i];
    EXPECT_NEAR(glm::length(p), 5.0f, 1e-4f);
    const float a = glm::degrees(std::atan2(p.x, p.z));
    minAngle = std::min(minAngle, a);
    maxAngle = std::max(maxAngle, a);
  }
  EXPECT_NEAR(minAngle, -45.0f, 1e-3f);
  EXPECT_NEAR(maxAngle, 45.0f, 1e-3f);
  // The engine's winding (clockwise from outside, left-handed) makes glm's edge cross product point
  // out of the face: up for a fan seen from above.
  const auto& t = mesh.submeshes[0];
  for (std::size_t i = 0; i < t.size(); i += 3) {
    const Vector3 n = glm::cross(mesh.positions[t[i + 1]] - mesh.positions[t[i]],
                                 mesh.positions[t[i + 2]] - mesh.positions[t[i]]);
    EXPECT_GT(n.y, 0.0f);
  }
  EXPECT_EQ(VisionCone::BuildMesh(0.0f, 5.0f, 8, 0.0f).TriangleCount(), 0u);
  EXPECT_EQ(VisionCone::BuildMesh(360.0f, 1.0f, 2, 0.0f).TriangleCount(), 8u);
}

TEST(VisionCone, SettingTheAngleRebuildsTheMeshShownAndTheContainsTest) {
  testing::TestWorld world({.registerTypes = {&RegisterVisionConeTypes}});
  GameObject& go = world.Create("cone");
  auto& filter = go.AddComponent<MeshFilter>();
  auto& cone = go.AddComponent<VisionCone>();
  ASSERT_TRUE(filter.mesh());
  cone.SetAngle(20.0f);
  EXPECT_EQ(filter.sharedMesh(), cone.mesh());
  const std::size_t narrow = filter.mesh()->TriangleCount();
  cone.angle = 180.0f;  // a plain field write is picked up after the frame
  world.Step();
  EXPECT_GT(filter.mesh()->TriangleCount(), narrow);

  go.transform().SetPosition({1, 0, 1});
  go.transform().SetEulerAngles({0, 90, 0});  // looks along +x
  cone.SetAngle(45.0f);
  cone.SetRange(4.0f);
  struct Case {
    Vector3 point;
    bool inside;
  };
  const Case cases[] = {
      {{4, 5, 1}, true},      // straight ahead; the height does not matter
      {{4, 0, 1.5f}, true},   // 9.5 degrees off
      {{4, 0, 2.5f}, false},  // 26.6 degrees off: outside half of 45
      {{4.5f, 0, 1}, true},   // 3.5 m away
      {{5.5f, 0, 1}, false},  // beyond the range
      {{-1, 0, 1}, false},    // behind
  };
  for (const Case& c : cases)
    EXPECT_EQ(cone.Contains(c.point), c.inside) << c.point.x << ", " << c.point.z;
}

}  // namespace
}  // namespace velmora::engine
